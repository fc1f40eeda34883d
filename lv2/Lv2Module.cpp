// The LV2 module's two exports: the plug-in's descriptor and its editor's. Everything else in
// the module stays hidden.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>

#include "lv2/Lv2Editor.h"
#include "lv2/Lv2Identity.h"
#include "lv2/Lv2Plugin.h"

namespace {
Lv2Plugin* PluginOf(LV2_Handle handle) { return static_cast<Lv2Plugin*>(handle); }

// [host thread]
LV2_Handle Instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) {
  return Lv2Plugin::Create(sampleRate, features);
}
// [audio thread class]
void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
  if (handle) PluginOf(handle)->ConnectPort(port, data);
}
// [host thread, not during run]
void Activate(LV2_Handle handle) {
  if (handle) PluginOf(handle)->Activate();
}
// [audio thread, active]
void Run(LV2_Handle handle, uint32_t frames) {
  if (handle) PluginOf(handle)->Run(frames);
}
// [host thread, not during run]
void Deactivate(LV2_Handle handle) {
  if (handle) PluginOf(handle)->Deactivate();
}
// [host thread, after the editor's cleanup]
void Cleanup(LV2_Handle handle) { delete PluginOf(handle); }

// [host thread, also during run: save has a threading class of its own]
LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*) {
  return handle ? PluginOf(handle)->Save(store, state) : LV2_STATE_ERR_UNKNOWN;
}
// [host thread, not during any other call: the instantiation class]
LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*) {
  return handle ? PluginOf(handle)->Restore(retrieve, state) : LV2_STATE_ERR_UNKNOWN;
}
const LV2_State_Interface kStateInterface = {&Save, &Restore};

// [any thread]
const void* ExtensionData(const char* uri) {
  if (uri && std::strcmp(uri, LV2_STATE__interface) == 0) return &kStateInterface;
  return nullptr;
}

const LV2_Descriptor kDescriptor = {Lv2Identity::kPluginUri, &Instantiate, &ConnectPort, &Activate,
                                    &Run,                    &Deactivate,  &Cleanup,     &ExtensionData};

// ---- The editor. [host UI thread]
Lv2Editor* EditorOf(LV2UI_Handle handle) { return static_cast<Lv2Editor*>(handle); }

LV2UI_Handle InstantiateEditor(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                               LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                               const LV2_Feature* const* features) {
  return Lv2Editor::Create(pluginUri, write, controller, widget, features);
}
void CleanupEditor(LV2UI_Handle handle) { delete EditorOf(handle); }
// The editor reads the controller's values itself; the host's port notices only say what the
// host shows, so that the editor writes back only what differs.
void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
  if (handle) EditorOf(handle)->PortEvent(port, size, protocol, buffer);
}
int IdleEditor(LV2UI_Handle handle) { return handle ? EditorOf(handle)->Idle() : 1; }
const LV2UI_Idle_Interface kIdleInterface = {&IdleEditor};
const void* EditorExtensionData(const char* uri) {
  if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
  return nullptr;
}

const LV2UI_Descriptor kEditorDescriptor = {Lv2Identity::kEditorUri, &InstantiateEditor, &CleanupEditor, &PortEvent,
                                            &EditorExtensionData};
}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &kEditorDescriptor : nullptr;
}
