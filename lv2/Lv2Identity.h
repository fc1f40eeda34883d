// The LV2 face of the product's identity: the URIs hosts store in their sessions, and the
// bundle's file names. The URIs never change: a host finds a saved plug-in by them.
#pragma once

namespace Lv2Identity {

// A URN under the maker's name: ours, and needing no web address.
constexpr const char* kPluginUri = "urn:plumvane:quenmarzelcontroller";
constexpr const char* kEditorUri = "urn:plumvane:quenmarzelcontroller#editor";
// The state property: the controller's state chunk, byte for byte as VST2 stores it.
constexpr const char* kStateChunkUri = "urn:plumvane:quenmarzelcontroller#chunk";

constexpr const char* kBundleName = "QuenMarzelController.lv2";
constexpr const char* kBinaryName = "QuenMarzelController.so";
constexpr const char* kTurtleName = "QuenMarzelController.ttl";
constexpr const char* kManifestName = "manifest.ttl";

}  // namespace Lv2Identity
