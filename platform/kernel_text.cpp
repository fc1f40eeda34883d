// UTF-8 <-> UTF-16 conversion with the Win32 rules: a length of -1 includes the terminator,
// a capacity of 0 asks for the needed size, invalid input fails with the ERR flag and is
// otherwise replaced by U+FFFD.
#include <windows.h>

#include <string>

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; returns false (and consumes one byte) when invalid.
bool DecodeUtf8(const unsigned char* text, int length, int& i, char32_t& code) {
  // The caller must pass i below length, since the lead byte is read before any bounds check.
  unsigned char lead = text[i];
  if (lead < 0x80) {
    code = lead;
    i += 1;
    return true;
  }
  // extra is the number of continuation bytes after the lead; minimum is the smallest code point
  // that needs a sequence of that length, used below to reject overlong forms.
  int extra;
  char32_t minimum;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of codes below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, minimum = 0x10000, code = lead & 0x07;
  } else {
    i += 1;
    return false;
  }
  // i + extra is the index of the last byte needed: with length 3, i = 1 and lead 0xE2, 1 + 2 = 3
  // lies past the end.
  if (i + extra >= length) {  // sequence cut short by the end of the text
    i += 1;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    unsigned char next = text[i + k];
    if ((next & 0xC0) != 0x80) {
      // Only the lead is skipped, so the byte that broke the sequence is decoded afresh: E2 41
      // gives one failure and then 'A'.
      i += 1;
      return false;
    }
    code = (code << 6) | (next & 0x3F);
  }
  // The bit patterns alone would let through E0 80 80 (overlong, code 0), F4 90 80 80 (0x110000)
  // and ED A0 80 (the surrogate 0xD800).
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    i += 1;
    return false;
  }
  i += extra + 1;
  return true;
}

// The three accepted code pages all convert as UTF-8; the converters don't look at codePage again
// after this check.
bool SupportedCodePage(UINT codePage) {
  return codePage == CP_UTF8 || codePage == CP_ACP || codePage == CP_OEMCP;
}

// Copies the converted units out, or reports the size needed, with the Win32 error codes.
template <typename Unit>
int Deliver(const std::basic_string<Unit>& converted, Unit* out, int capacity) {
  int needed = static_cast<int>(converted.size());
  if (capacity == 0) return needed;
  // A buffer that is too small is left untouched; no partial text is written.
  if (needed > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int k = 0; k < needed; ++k) out[k] = converted[k];
  return needed;
}
}  // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide,
                               int wideCapacity) {
  if (!text || length == 0 || length < -1 || wideCapacity < 0 || (wideCapacity > 0 && !wide) ||
      !SupportedCodePage(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The + 1 sends the terminator through the loop as an ordinary character, so it is counted and
  // copied too. With an explicit length no terminator is added.
  if (length == -1) length = static_cast<int>(std::char_traits<char>::length(text)) + 1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::u16string converted;
  // Enough for the worst case, as no input byte yields more than one UTF-16 unit.
  converted.reserve(length);
  for (int i = 0; i < length;) {
    char32_t code;
    if (!DecodeUtf8(bytes, length, i, code)) {
      if (flags & MB_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      code = kReplacement;
    }
    if (code >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose top bits 0x3D give 0xD83D and
      // low ten bits 0x200 give 0xDE00.
      code -= 0x10000;
      converted.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      converted.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      converted.push_back(static_cast<char16_t>(code));
    }
  }
  return Deliver(converted, wide, wideCapacity);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int length, LPSTR text,
                               int textCapacity, LPCSTR, BOOL* usedDefaultChar) {
  if (!wide || length == 0 || length < -1 || textCapacity < 0 || (textCapacity > 0 && !text) ||
      !SupportedCodePage(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (length == -1) length = lstrlenW(wide) + 1;
  std::string converted;
  converted.reserve(length);
  for (int i = 0; i < length; ++i) {
    char32_t code = wide[i];
    // A high surrogate in the last position fails the i + 1 < length test and falls to the next
    // branch as unpaired.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      // Joins the pair again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra ++i
      // steps over the low half.
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      if (flags & WC_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      code = kReplacement;
    }
    if (code < 0x80) {
      converted.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      converted.push_back(static_cast<char>(0xC0 | (code >> 6)));
      converted.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      // For example U+20AC becomes E2 82 AC.
      converted.push_back(static_cast<char>(0xE0 | (code >> 12)));
      converted.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      converted.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      converted.push_back(static_cast<char>(0xF0 | (code >> 18)));
      converted.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      converted.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      converted.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return Deliver(converted, text, textCapacity);
}

int WINAPI lstrlenW(LPCWSTR text) {
  // A null pointer counts as an empty string.
  if (!text) return 0;
  int length = 0;
  while (text[length]) ++length;
  return length;
}

}  // extern "C"
