#include "run/command_line.h"

#include "dialogs/terminal_dialogs.h"
#include "run/conversion_run.h"

namespace ostrafel {
namespace {

constexpr char16_t kUsage[] =
    u"usage: ostrafel [FILE...]\n"
    u"\n"
    u"Writes a POV-Ray include file beside each X3D FILE, named after it with\n"
    u"the ending .inc, and prints what it wrote.\n"
    u"Without FILE, asks for one file in a dialog.\n"
    u"\n"
    u"  -h, --help  show this text\n"
    u"  --          every argument after it is a FILE\n"
    u"\n"
    u"Exit status: 0 when every FILE was converted, 1 when any was not,\n"
    u"2 for a usage error.\n";

// Dialogs for one file named on the command line: the chooser answers with
// that file, and the message is kept for the caller to print.
class CommandLineDialogs : public UserDialogs {
 public:
  explicit CommandLineDialogs(std::u16string path) : path_(std::move(path)) {}
  void initDialogs() override {}
  std::u16string chooseInputFile(const std::u16string&, const std::u16string&,
                                 const std::u16string&, int) override {
    return path_;
  }
  void showMessage(const std::u16string& /*title*/, const std::u16string& text) override {
    message_ = text;
  }
  const std::u16string& message() const { return message_; }

 private:
  std::u16string path_;
  std::u16string message_;
};

}  // namespace

int runProgram(const std::vector<std::u16string>& arguments, FileSystem& fileSystem,
               Console& console,
               const std::function<std::unique_ptr<UserDialogs>()>& platformDialogs) {
  if (arguments.empty()) {
    auto dialogs = platformDialogs();
    ConversionRun(*dialogs, fileSystem).run();
    return kExitSuccess;
  }

  std::vector<std::u16string> files;
  bool optionsEnded = false;
  for (const std::u16string& argument : arguments) {
    if (!optionsEnded && argument == u"--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == u"-h" || argument == u"--help")) {
      console.write(ConsoleStream::output, kUsage);
      return kExitSuccess;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == u'-') {
      console.write(ConsoleStream::error,
                    u"ostrafel: unknown option " + argument + u"\n" + kUsage);
      return kExitUsage;
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) {
    console.write(ConsoleStream::error, u"ostrafel: no FILE given\n" + std::u16string(kUsage));
    return kExitUsage;
  }

  int exitCode = kExitSuccess;
  for (const std::u16string& file : files) {
    CommandLineDialogs dialogs(file);
    const RunOutcome outcome = ConversionRun(dialogs, fileSystem).run();
    const bool converted = outcome == RunOutcome::converted;
    console.write(converted ? ConsoleStream::output : ConsoleStream::error,
                  terminalText(dialogs.message()));
    if (!converted) exitCode = kExitFailure;
  }
  return exitCode;
}

}  // namespace ostrafel
