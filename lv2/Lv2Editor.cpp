/*
 * Opens the controller's own editor inside the host's X11 window and keeps the host's controls in
 * step with it. Create checks the features, opens the editor through the plug-in's seam and hands
 * back the child window as the widget. From then on PortEvent records what the host shows, and
 * Idle collects the changed ids and the size request that the plug-in holds in atomics. Both meet
 * in hostShows_, which decides whether a value is written to its port.
 */
#include "lv2/Lv2Editor.h"

#include <X11/Xlib.h>
#include <lv2/instance-access/instance-access.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "lv2/Lv2Identity.h"
#include "lv2/Lv2Plugin.h"

namespace {
const LV2_Feature* Feature(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i];
  return nullptr;
}

// The window the editor made inside the host's: the UI's widget, which hosts move and size.
// The newest child is the editor's; 0 when none is found.
unsigned long EditorWindowIn(unsigned long parent) {
  // A short-lived connection is enough: window ids belong to the server, so one found here holds
  // on other connections too.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  Window root = 0, parentOfParent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  // XQueryTree lists children bottom to top, and a new window starts on top, so the last entry is
  // taken.
  if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) && count > 0) found = children[count - 1];
  if (children) XFree(children);
  XCloseDisplay(display);
  return found;
}
}  // namespace

Lv2Editor* Lv2Editor::Create(const char* pluginUri, LV2UI_Write_Function write, LV2UI_Controller controller,
                             LV2UI_Widget* widget, const LV2_Feature* const* features) {
  const LV2_Feature* parent = Feature(features, LV2_UI__parent);
  const LV2_Feature* instance = Feature(features, LV2_INSTANCE_ACCESS_URI);
  // The cast of the instance pointer below relies on this match: only our own URI makes it an
  // Lv2Plugin.
  if (!pluginUri || std::strcmp(pluginUri, Lv2Identity::kPluginUri) != 0) return nullptr;
  if (!parent || !parent->data || !instance || !instance->data || !widget) return nullptr;
  const LV2_Feature* resize = Feature(features, LV2_UI__resize);
  auto& plugin = *static_cast<Lv2Plugin*>(instance->data);
  // One editor per instance: a second UI is refused and leaves the first one open.
  if (plugin.Seam().EditorIsOpen()) return nullptr;
  auto* editor = new (std::nothrow)
      Lv2Editor(plugin, write, controller, resize ? static_cast<const LV2UI_Resize*>(resize->data) : nullptr);
  if (!editor) return nullptr;
  // Set before opening, because ResizeView refuses each request while no editor is attached.
  plugin.SetEditorAttached(true);
  if (!plugin.Seam().OpenEditor(parent->data)) {
    plugin.SetEditorAttached(false);
    // Keeps the destructor from closing an editor that never opened.
    editor->opened_ = false;
    delete editor;
    return nullptr;
  }
  int width = 0, height = 0;
  if (editor->resize_ && editor->resize_->ui_resize && plugin.Seam().EditorSize(&width, &height))
    editor->resize_->ui_resize(editor->resize_->handle, width, height);
  const unsigned long window = EditorWindowIn(reinterpret_cast<std::uintptr_t>(parent->data));
  *widget = reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(window));
  // The host may show values the controller holds no longer (followed while no editor was
  // open, or restored): the first Idle writes every one.
  plugin.MarkAllChanged();
  return editor;
}

Lv2Editor::Lv2Editor(Lv2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller,
                     const LV2UI_Resize* resize)
    : plugin_(plugin), write_(write), controller_(controller), resize_(resize) {
  // NaN equals nothing, so a control's first changed value passes the comparison in
  // WriteChangedValues.
  for (float& shown : hostShows_) shown = std::numeric_limits<float>::quiet_NaN();
}

void Lv2Editor::PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer) {
  bool isOutput = false;
  const int k = plugin_.Ports().ControlOfPort(port, &isOutput);
  if (k < 0 || isOutput || protocol != 0 || size != sizeof(float) || !buffer) return;
  std::memcpy(&hostShows_[k], buffer, sizeof(float));
}

Lv2Editor::~Lv2Editor() {
  if (!opened_) return;
  plugin_.Seam().CloseEditor();
  plugin_.SetEditorAttached(false);
}

int Lv2Editor::Idle() {
  WriteChangedValues();
  int width = 0, height = 0;
  // The request is taken first, so it is used up even when the host has no ui:resize.
  if (plugin_.TakeResizeRequest(&width, &height) && resize_ && resize_->ui_resize)
    resize_->ui_resize(resize_->handle, width, height);
  return plugin_.Seam().EditorIsOpen() ? 0 : 1;
}

void Lv2Editor::WriteChangedValues() {
  // Taking clears the mask before values are read; a later change sets its bit again for the next
  // Idle.
  const std::uint64_t changed = plugin_.TakeChangedIds();
  if (changed == 0 || !write_) return;
  const Lv2PortLayout& ports = plugin_.Ports();
  for (int k = 0; k < ports.ControlCount(); ++k) {
    // The mask goes by id, not by control index: 0x28 selects ids 3 and 5.
    if (!(changed >> ports.IdOfControl(k) & 1)) continue;
    const float value = plugin_.PlainValueOfControl(k);
    if (value == hostShows_[k]) continue;  // a write would only look like the user's change
    hostShows_[k] = value;
    write_(controller_, ports.InputPortOfControl(k), sizeof value, 0, &value);
  }
}
