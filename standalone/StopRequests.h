// Stops the user asks for from outside the window end the program as closing the window does,
// with the state saved: Ctrl+C, a termination signal or the terminal going away on Linux;
// Ctrl+C, Ctrl+Break or the console closing on Windows. A second request while the first is
// being handled ends the program at once (a program that does not stop can still be stopped).
#pragma once

// Installs the handlers; call first thing in main.
void CatchStopRequests();
// True once a stop was asked for; the window loop looks at it at every turn.
bool StopRequested();
// After the state is saved: a console-close handler waiting for it may let the process go.
void StopHandled();
