// A Windows program for the tests, run in the same prefix as the program under test: prints the
// text of the message box with this caption, as the window system holds it, in UTF-8; status 1
// when there is no such box. Wine draws a box's text into the box's one X window, where the X
// server holds it only as pixels, and copies nothing on Ctrl+C.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The box's text is its one static control with any text: the icon's has none.
BOOL CALLBACK TakeText(HWND child, LPARAM found) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): Windows hands a callback its data as an integer
  std::wstring& text = *reinterpret_cast<std::wstring*>(found);
  std::wstring kind(32, L'\0');
  kind.resize(static_cast<std::size_t>(GetClassNameW(child, kind.data(), 32)));
  const int length = GetWindowTextLengthW(child);
  if (lstrcmpiW(kind.c_str(), L"Static") != 0 || length == 0) {
    return TRUE;
  }
  text.assign(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), length + 1)));
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: box_text CAPTION\n", stderr);
    return 2;
  }
  // A message box is a dialog, of the dialog class.
  HWND box = FindWindowA("#32770", argv[1]);
  if (box == nullptr) {
    return 1;
  }
  std::wstring text;
  EnumChildWindows(box, TakeText, reinterpret_cast<LPARAM>(&text));
  if (text.empty()) {
    return 1;
  }
  const int size = static_cast<int>(text.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), bytes, nullptr, nullptr);
  // As it is: no line end turned into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  return 0;
}
