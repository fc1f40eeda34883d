// The editor as an LV2 X11 UI: the controller's own editor, opened in the host's window.
//
// It reaches the plug-in instance directly (instance-access): the editor is the controller's
// editor, so every drag, menu item and file goes to the very controller that runs, with no
// second copy of the state to keep in step through ports. What the host must hear of travels
// on the host's UI thread, in Idle: values the controller changed itself are written to their
// input control ports (LV2's way for a UI to move a host control) unless the host already shows
// them (its port notices say what it shows), and a size the corner grip asked for goes to
// ui:resize. The editor paints and reads input on its own thread, as in VST2,
// so Idle does no more than take two atomic words.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>

#include "seam/ControllerSeam.h"

class Lv2Plugin;

class Lv2Editor {
 public:
  // [host UI thread] Null when the host lacks ui:parent or instance-access, gives a plug-in
  // of another URI, or no editor opened.
  static Lv2Editor* Create(const char* pluginUri, LV2UI_Write_Function write, LV2UI_Controller controller,
                           LV2UI_Widget* widget, const LV2_Feature* const* features);
  ~Lv2Editor();  // closes the editor
  Lv2Editor(const Lv2Editor&) = delete;
  Lv2Editor& operator=(const Lv2Editor&) = delete;

  // [host UI thread] 0 while the editor is open.
  int Idle();
  // [host UI thread] The host's notice of what a port shows now.
  void PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer);

 private:
  Lv2Editor(Lv2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Resize* resize);
  void WriteChangedValues();

  Lv2Plugin& plugin_;
  LV2UI_Write_Function write_;
  LV2UI_Controller controller_;
  const LV2UI_Resize* resize_;
  bool opened_ = true;  // false only while a failed Create takes it down
  // What the host shows on each control's input port, by control; NaN while not known.
  float hostShows_[ControllerSeam::kParameterCount];
};
