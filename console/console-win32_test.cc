// The console on Windows when its output is redirected to a file: UTF-8
// bytes with CR LF line ends, on the stream asked for.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "text/native_text.h"

namespace ostrafel {
namespace {

// Gives `stream` a file for the time of the test and reads back its bytes.
class RedirectedStream {
 public:
  explicit RedirectedStream(DWORD stream) : stream_(stream), saved_(GetStdHandle(stream)) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"con", 0, path_);
    file_ = CreateFileW(path_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    SetStdHandle(stream_, file_);
  }
  ~RedirectedStream() {
    SetStdHandle(stream_, saved_);
    CloseHandle(file_);
    DeleteFileW(path_);
  }
  RedirectedStream(const RedirectedStream&) = delete;
  RedirectedStream& operator=(const RedirectedStream&) = delete;

  std::string bytes() const {
    std::string all;
    char block[256];
    DWORD got = 0;
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
    while (ReadFile(file_, block, sizeof(block), &got, nullptr) && got > 0) all.append(block, got);
    return all;
  }

 private:
  DWORD stream_;
  HANDLE saved_;
  HANDLE file_;
  wchar_t path_[MAX_PATH] = {};
};

TEST(Win32Console, RedirectedOutputIsUtf8WithCrLf) {
  RedirectedStream out(STD_OUTPUT_HANDLE);
  RedirectedStream err(STD_ERROR_HANDLE);
  standardConsole().write(ConsoleStream::output, u"kurv\u00E9.inc created \n2  points\n");
  standardConsole().write(ConsoleStream::error, u"cannot open \u20AC\U0001F600.x3d\n");
  EXPECT_EQ(out.bytes(), "kurv\xC3\xA9.inc created \r\n2  points\r\n");
  EXPECT_EQ(err.bytes(), "cannot open \xE2\x82\xAC\xF0\x9F\x98\x80.x3d\r\n");
}

// Output that cannot be written is remembered with its cause; a pipe whose
// reader has gone counts as a broken pipe, whatever Windows calls it.
TEST(Win32Console, AFailedWriteKeepsItsCause) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  CloseHandle(readEnd);
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);
  EXPECT_FALSE(standardConsole().writeError(ConsoleStream::output));
  standardConsole().write(ConsoleStream::output, u"lost\n");
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(writeEnd);
  EXPECT_EQ(standardConsole().writeError(ConsoleStream::output), std::errc::broken_pipe);
  EXPECT_FALSE(standardConsole().writeError(ConsoleStream::error));
}

TEST(Win32Console, NativeTextIsUtf8BothWays) {
  EXPECT_EQ(toNative(u"Z:\\tmp\\kurv\u00E9 \U0001F600.x3d"),
            "Z:\\tmp\\kurv\xC3\xA9 \xF0\x9F\x98\x80.x3d");
  EXPECT_EQ(fromNative("kurv\xC3\xA9 \xF0\x9F\x98\x80"), u"kurv\u00E9 \U0001F600");
  EXPECT_EQ(toNative(u""), "");
  EXPECT_EQ(fromNative(""), u"");
}

}  // namespace
}  // namespace ostrafel
