/*
 * Carries the host's view calls to the component's seam, which opens, sizes and closes the editor.
 * The view holds a counted reference to the component until it is destroyed or ControllerGone
 * drops it, and after that the calls that need the editor fail. Sizes travel both ways: onSize
 * hands the host's rect to the editor, ResizeFrame asks the host's frame to follow the editor, and
 * askingFrame_ keeps the two from answering each other.
 */
#include "vst3/Vst3View.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vst3/Vst3Component.h"
#include "vst3/Vst3EditorLoop.h"

using namespace vst3;

namespace {
#if defined(_WIN32)
constexpr const char* kPlatformType = kPlatformTypeHwnd;
#else
constexpr const char* kPlatformType = kPlatformTypeX11EmbedWindowId;
#endif

// A side from a host's rect, which may be reversed or span more than an int32.
int Side(std::int32_t from, std::int32_t to) {
  // Subtracting in 64 bits keeps extreme corners from overflowing: INT32_MIN to INT32_MAX spans
  // 4294967295 and is cut to 2147483647. A reversed rect gives a negative side, such as 100 to 40
  // giving -60, which is passed on as it is.
  const std::int64_t side = static_cast<std::int64_t>(to) - from;
  return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(side, INT32_MIN), INT32_MAX));
}

// Gives a rect's side this length from its start; a start too near the int32 limit to hold it
// moves back.
void PlaceSide(std::int32_t* from, std::int32_t* to, int side) {
  // With a start of 2147483600 and a side of 100, the start becomes 2147483547 and the end
  // 2147483647. The side must not be negative, or this subtraction itself overflows.
  if (*from > INT32_MAX - side) *from = INT32_MAX - side;
  *to = *from + side;
}
}  // namespace

Vst3View::Vst3View(Vst3Component& owner) : owner_(&owner) { owner_->addRef(); }

Vst3View::~Vst3View() {
  if (attached_) removed();
  // The loop's callback reads owner_, so the loop goes before the reference is released.
  editorLoop_.reset();
  if (owner_) owner_->release();
}

tresult QMC_VST3_API Vst3View::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!SameIid(iid, kFUnknownIid) && !SameIid(iid, kIPlugViewIid))
    return kNoInterface;
  *obj = static_cast<IPlugView*>(this);
  addRef();
  return kResultOk;
}

std::uint32_t QMC_VST3_API Vst3View::addRef() { return refs_.fetch_add(1) + 1; }

std::uint32_t QMC_VST3_API Vst3View::release() {
  // The count is kept in a local because the object may be deleted before the return.
  const std::uint32_t left = refs_.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

tresult QMC_VST3_API Vst3View::isPlatformTypeSupported(FIDString type) {
  return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult QMC_VST3_API Vst3View::attached(void* parent, FIDString type) {
  if (!owner_ || !owner_->Seam() || attached_ || !parent || isPlatformTypeSupported(type) != kResultTrue)
    return kResultFalse;
  // Stays null on Windows, or when the frame offers no run loop.
  ISeamEditorLoop* loop = nullptr;
#if !defined(_WIN32)
  editorLoop_ = std::make_unique<Vst3EditorLoop>([this](bool fromTimer) {
    if (owner_ && owner_->Seam()) owner_->Seam()->RunEditorLoop(fromTimer);
  });
  if (editorLoop_->Use(frame_)) loop = editorLoop_.get();
#endif
  if (!owner_->Seam()->OpenEditor(parent, loop)) {
    // attached_ is still false here, so the host may try attached again.
    editorLoop_.reset();
    return kResultFalse;
  }
  attached_ = true;
  owner_->ViewAttached(this, frame_);
  return kResultOk;
}

tresult QMC_VST3_API Vst3View::removed() {
  if (!attached_) return kResultFalse;
  // Cleared before closing, so a ResizeFrame or second removed arriving meanwhile does nothing.
  attached_ = false;
  if (!owner_) return kResultOk;
  owner_->ViewRemoved(this);
  CloseEditor();
  return kResultOk;
}

void Vst3View::CloseEditor() {
  if (owner_->Seam()) owner_->Seam()->CloseEditor();
  editorLoop_.reset();  // after the editor, which unregistered what it asked the run loop for
}

bool Vst3View::EditorSize(ViewRect* rect) const {
  int width = 0;
  int height = 0;
  if (!rect || !owner_ || !owner_->Seam() || !owner_->Seam()->EditorSize(&width, &height)) return false;
  *rect = ViewRect{0, 0, width, height};
  return true;
}

tresult QMC_VST3_API Vst3View::getSize(ViewRect* size) {
  if (!size) return kInvalidArgument;
  return EditorSize(size) ? kResultOk : kResultFalse;
}

tresult QMC_VST3_API Vst3View::onSize(ViewRect* newSize) {
  if (!newSize) return kInvalidArgument;
  if (askingFrame_) return kResultOk;  // the host's window follows the grip: nothing to do
  if (!attached_ || !owner_ || !owner_->Seam()) return kResultFalse;
  const bool taken = owner_->Seam()->SizeEditor(Side(newSize->left, newSize->right), Side(newSize->top, newSize->bottom));
  return taken ? kResultOk : kResultFalse;
}

tresult QMC_VST3_API Vst3View::setFrame(IPlugFrame* frame) {
  // attached reads the frame once for the editor loop; a frame set later serves only ResizeFrame
  // until the next attach.
  frame_ = frame;
  return kResultOk;
}

tresult QMC_VST3_API Vst3View::checkSizeConstraint(ViewRect* rect) {
  if (!rect) return kInvalidArgument;
  int width = 0, height = 0;
  if (!owner_ || !owner_->Seam() ||
      !owner_->Seam()->NearestEditorSize(Side(rect->left, rect->right), Side(rect->top, rect->bottom), &width, &height))
    return kResultFalse;
  PlaceSide(&rect->left, &rect->right, width);
  PlaceSide(&rect->top, &rect->bottom, height);
  return kResultTrue;
}

void Vst3View::ResizeFrame(int width, int height) {
  if (!frame_ || !attached_ || askingFrame_) return;
  ViewRect rect{0, 0, width, height};
  // Only an onSize made inside resizeView counts as confirmation; one arriving after it returns
  // sizes the editor as usual.
  askingFrame_ = true;
  frame_->resizeView(this, &rect);
  askingFrame_ = false;
}

void Vst3View::ControllerGone() {
  // Closing needs owner_, so it comes before the release. The null owner_ then keeps the
  // destructor from releasing twice.
  if (attached_) CloseEditor();
  attached_ = false;
  owner_->release();  // the component's terminate holds its own reference while it calls this
  owner_ = nullptr;
}
