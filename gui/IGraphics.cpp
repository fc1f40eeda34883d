// Placeholder bodies until the graphics core is written; the seam compiles and links.
#include "gui/IGraphics.h"

IGraphics::IGraphics(IEffectBase* plugin, int, int, int) : plugin_(plugin) {}
IGraphics::~IGraphics() = default;
void IGraphics::ShowParameterValue(int, double, bool) {}
void IGraphics::CreateBackBuffer() {}
void IGraphics::AttachControl(IControl*) {}
void IGraphics::RenumberControls() {}
