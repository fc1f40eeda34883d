// Guards the handles the editor lends from the process: the host's unhandled-exception filter
// comes back when the last editor closes.
#include "gui/EditorFixture.h"

namespace {

LONG WINAPI HostsOwnFilter(EXCEPTION_POINTERS*) { return 0; }

class EditorHandles : public EditorFixture {};

TEST_F(EditorHandles, TheHostsCrashFilterComesBackWhenTheLastEditorCloses) {
  LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(HostsOwnFilter);
  FakeHost second;
  second.Load();
  OpenEditor();
  ASSERT_EQ(second.Dispatch(effEditOpen, 0, 0, frame_), 1);
  host_.Dispatch(effEditClose);
  // One editor is still open: our filter stays.
  LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
  EXPECT_NE(current, &HostsOwnFilter);
  SetUnhandledExceptionFilter(current);
  second.Dispatch(effEditClose);
  EXPECT_EQ(SetUnhandledExceptionFilter(before), &HostsOwnFilter);
  second.Close();
}

}  // namespace
