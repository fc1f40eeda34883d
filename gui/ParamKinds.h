// Parameter kinds as the editor compares them: the numeric codes of the parameter's kind.
#pragma once

enum : int { kParamKindNone = 0, kParamKindBool = 1, kParamKindInt = 2, kParamKindEnum = 3, kParamKindDouble = 4 };
