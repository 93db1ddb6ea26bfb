// The GTK dialogs on a real display: each test drives the dialog it opens
// from a timer on GTK's own loop, as the user would, and looks at what is
// shown. Without a display these tests skip and only the fallback is tested.
#include "dialogs/desktop_dialogs.h"

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "text/native_text.h"

namespace ostrafel {
namespace {

// Records what reaches it; stands for the terminal.
class RecordingDialogs : public UserDialogs {
 public:
  // Set by initDialogs, which DesktopDialogs calls on its fallback only when GTK cannot start.
  bool initialized = false;
  std::vector<std::u16string> calls;
  void initDialogs() override { initialized = true; }
  std::u16string chooseInputFile(const std::u16string& title, const std::u16string& defaultFile,
                                 const std::u16string& filter, int filterPosition) override {
    // The position is written as one character, '0' plus the number, so the record is readable for
    // 0 to 9 only.
    calls.push_back(u"choose " + title + u"|" + defaultFile + u"|" + filter + u"|" +
                    static_cast<char16_t>(u'0' + filterPosition));
    // A fixed path that differs from the empty text of a cancelled chooser, so a test can tell
    // that the answer came from here.
    return u"/typed/scene.x3d";
  }
  void showMessage(const std::u16string& title, const std::u16string& text) override {
    calls.push_back(u"message " + title + u"|" + text);
  }
};

TEST(DesktopDialogsFallback, WithoutDisplayTheFallbackAnswers) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is there";
  auto recording = std::make_unique<RecordingDialogs>();
  // Taken before the pointer is moved away. The reference stays valid because DesktopDialogs then
  // owns the same object and outlives its use here.
  RecordingDialogs& fallback = *recording;
  DesktopDialogs dialogs(std::move(recording));
  dialogs.initDialogs();
  EXPECT_FALSE(dialogs.onDesktop());
  EXPECT_TRUE(fallback.initialized);
  EXPECT_EQ(dialogs.chooseInputFile(u"open x3d file", u"C:\\file.x3d", u"x3d (*.x3d)|*.x3d", 0),
            u"/typed/scene.x3d");
  dialogs.showMessage(u"Info:", u"canceled");
  EXPECT_EQ(fallback.calls, (std::vector<std::u16string>{
                                u"choose open x3d file|C:\\file.x3d|x3d (*.x3d)|*.x3d|0",
                                u"message Info:|canceled"}));
}

// Every widget inside `widget`, internal ones included.
void collect(GtkWidget* widget, std::vector<GtkWidget*>& out) {
  // The widget goes in before its children, so the list runs from the outermost inwards. It holds
  // plain pointers without references and is valid only while the dialog exists.
  out.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer list) {
          collect(child, *static_cast<std::vector<GtkWidget*>*>(list));
        },
        &out);
  }
}

// The shown dialog of `type`, or null.
GtkWidget* shownDialog(GType type) {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    // The type check also accepts derived types. Requiring a mapped window leaves out dialogs that
    // exist but are not yet on the screen; with several matches the last one in the list wins.
    if (G_TYPE_CHECK_INSTANCE_TYPE(w->data, type) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) {
      found = GTK_WIDGET(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Calls `step` every 20 ms while a dialog runs, until it gives true. After
// 10 s the test fails and every shown dialog is closed, so that nothing hangs.
class DialogDriver {
 public:
  // Must be built before the call that opens the dialog: that call blocks in a GTK loop of its
  // own, and this timer is what still runs inside it. The step therefore runs on the same thread,
  // within the blocked call.
  explicit DialogDriver(std::function<bool()> step) : step_(std::move(step)) {
    source_ = g_timeout_add(20, &DialogDriver::tick, this);
  }
  ~DialogDriver() {
    // Needed when the dialog ended before the step gave true: the timer would otherwise call into
    // a destroyed driver. A finished timer has set the id to 0, since GLib complains about
    // removing a source that is gone.
    if (source_ != 0) g_source_remove(source_);
  }
  // The timer holds the address of this object, so a copy would share its source id and remove it
  // twice.
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

 private:
  static gboolean tick(gpointer data) {
    auto* self = static_cast<DialogDriver*>(data);
    if (self->step_()) {
      self->source_ = 0;
      return G_SOURCE_REMOVE;
    }
    // Counts only the steps that gave false: 500 of them at 20 ms are the 10 s limit, and the
    // 500th falls through to the failure.
    if (++self->ticks_ < 500) return G_SOURCE_CONTINUE;
    ADD_FAILURE() << "the dialog did not reach the expected state in time";
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
      // Answers as the close box does, which ends the blocked call in the test's body; the test
      // then goes on to its own checks.
      if (GTK_IS_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_DELETE_EVENT);
    }
    g_list_free(windows);
    self->source_ = 0;
    return G_SOURCE_REMOVE;
  }

  std::function<bool()> step_;
  // 0 means that no timer is pending; GLib gives ids above 0.
  guint source_ = 0;
  int ticks_ = 0;
};

// Asks the filter about a name alone, without a file on disk. The flag in `contains` tells GTK
// which fields of the struct are filled in.
bool filterAccepts(GtkFileFilter* filter, const char* displayName) {
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = displayName;
  return gtk_file_filter_filter(filter, &info);
}

// Gives the selected file's path in the file system's bytes, or empty text while nothing is
// selected. The name belongs to the caller, and g_free accepts null.
std::string chosenFileName(GtkWidget* dialog) {
  gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  std::string out = name ? name : "";
  g_free(name);
  return out;
}

class DesktopDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs_.initDialogs();
    // Skipping here leaves out the test's body, but TearDown still runs; `folder_` is then empty
    // and nothing is deleted.
    if (!dialogs_.onDesktop()) GTEST_SKIP() << "no display: GTK cannot start";
    gchar* folder = g_dir_make_tmp("ostrafel-dialogs-XXXXXX", nullptr);
    ASSERT_NE(folder, nullptr);
    folder_ = folder;
    g_free(folder);
  }
  void TearDown() override {
    if (!folder_.empty()) {
      const std::string command = "rm -rf '" + folder_ + "'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
  }
  // Creates an empty file in the test's folder and gives its path.
  std::string makeFile(const std::string& relative) {
    const std::string path = folder_ + "/" + relative;
    std::FILE* f = std::fopen(path.c_str(), "w");
    // This does not end the function, so the null check below is still needed before closing.
    EXPECT_NE(f, nullptr) << path;
    if (f) std::fclose(f);
    return path;
  }
  // Opens the chooser with `defaultFile`, waits until `selected` is the
  // selected file and accepts it.
  std::u16string acceptSelected(const std::string& selected, const std::u16string& defaultFile) {
    // The chooser loads its folder while its loop runs, so the selection may appear only some
    // ticks after the dialog. Accepting earlier could give no file. If the selection never
    // matches, the driver's time limit ends the wait.
    DialogDriver driver([&] {
      GtkWidget* dialog = shownDialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
      if (!dialog || chosenFileName(dialog) != selected) return false;
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
      return true;
    });
    return dialogs_.chooseInputFile(u"open x3d file", defaultFile, u"x3d (*.x3d)|*.x3d", 0);
  }

  // The fallback only records, so a run without a display never waits for input on a terminal.
  DesktopDialogs dialogs_{std::make_unique<RecordingDialogs>()};
  std::string folder_;
};

TEST_F(DesktopDialogsTest, TheRunsCallShowsTitleAndFilterAndCancelGivesEmptyText) {
  bool seen = false;
  // These checks run inside chooseInputFile, while the dialog is open. They are EXPECTs because a
  // failed ASSERT returns no value, which a step giving bool cannot do; the dialog is also still
  // answered after a failure.
  DialogDriver driver([&] {
    GtkWidget* dialog = shownDialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
    if (!dialog) return false;
    seen = true;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "open x3d file");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
    EXPECT_FALSE(gtk_file_chooser_get_select_multiple(chooser));
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    EXPECT_EQ(g_slist_length(filters), 1u);
    // Only the list is the caller's to free; the filters in it stay the chooser's.
    g_slist_free(filters);
    GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
    EXPECT_NE(current, nullptr);
    if (current) {
      EXPECT_STREQ(gtk_file_filter_get_name(current), "x3d (*.x3d)");
      EXPECT_TRUE(filterAccepts(current, "curve.x3d"));
      // The pattern reaches GTK as "*.[xX]3[dD]", which is why capitals match. It has to cover the
      // whole name, so the extra "v" of the next name is refused.
      EXPECT_TRUE(filterAccepts(current, "CURVE.X3D"));
      EXPECT_FALSE(filterAccepts(current, "curve.x3dv"));
      EXPECT_FALSE(filterAccepts(current, "curve.inc"));
    }
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return true;
  });
  EXPECT_EQ(dialogs_.chooseInputFile(u"open x3d file", u"C:\\file.x3d", u"x3d (*.x3d)|*.x3d", 0),
            u"");
  // Empty text alone would also come from a chooser that never opened; this shows that the step
  // met one.
  EXPECT_TRUE(seen);
  EXPECT_EQ(shownDialog(GTK_TYPE_FILE_CHOOSER_DIALOG), nullptr) << "the chooser is closed";
}

TEST_F(DesktopDialogsTest, TheFilterAtTheGivenPositionIsSelectedAndTheCloseBoxGivesEmptyText) {
  // Positions count from 0, so 1 means the second of the three pairs, the VRML one.
  DialogDriver driver([&] {
    GtkWidget* dialog = shownDialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
    if (!dialog) return false;
    GtkFileFilter* current = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    // Without a selected filter the comparison is made with empty text, which fails the check
    // instead of reading through null.
    EXPECT_STREQ(current ? gtk_file_filter_get_name(current) : "", "VRML (*.wrl)");
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
    return true;
  });
  EXPECT_EQ(dialogs_.chooseInputFile(u"open", u"robot.x3d",
                                     u"x3d (*.x3d)|*.x3d|VRML (*.wrl)|*.wrl|all|*", 1),
            u"");
}

TEST_F(DesktopDialogsTest, AnExistingInitialFileIsSelectedAndAcceptingGivesItsFullPath) {
  const std::string file = makeFile("scene.x3d");
  // The initial file is split at its last backslash even on Linux, so the test joins folder and
  // name with one. The answer comes back with "/" throughout.
  EXPECT_EQ(acceptSelected(file, fromNative(folder_) + u"\\scene.x3d"), fromNative(file));
}

TEST_F(DesktopDialogsTest, TheChooserOpensInAnExistingInitialFolder) {
  std::string shownFolder;
  DialogDriver driver([&] {
    GtkWidget* dialog = shownDialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
    if (!dialog) return false;
    gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
    shownFolder = current ? current : "";
    g_free(current);
    // The folder may not be set on the first ticks, so the step waits for it. The last folder seen
    // is kept outside the step, so that a timeout still shows where the chooser stood.
    if (shownFolder != folder_) return false;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return true;
  });
  EXPECT_EQ(dialogs_.chooseInputFile(u"open x3d file", fromNative(folder_) + u"\\missing.x3d",
                                     u"x3d (*.x3d)|*.x3d", 0),
            u"");
  EXPECT_EQ(shownFolder, folder_);
}

TEST_F(DesktopDialogsTest, WithoutAUsableInitialFolderTheChooserOpensInTheCurrentFolder) {
  gchar* before = g_get_current_dir();
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  ASSERT_EQ(g_chdir(folder_.c_str()), 0);
  // Three ways to have no usable folder: a bare drive, no folder at all, and a Windows path that
  // is not absolute on Linux.
  for (const std::u16string defaultFile : {u"C:\\file.x3d", u"robot.x3d", u"C:\\missing\\file.x3d"}) {
    std::string shownFolder;
    // A driver serves one dialog, since its timer ends once the step gives true; each round needs
    // a new one.
    DialogDriver driver([&] {
      GtkWidget* dialog = shownDialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
      if (!dialog) return false;
      gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
      shownFolder = current ? current : "";
      g_free(current);
      if (shownFolder != folder_) return false;
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      return true;
    });
    EXPECT_EQ(dialogs_.chooseInputFile(u"open x3d file", defaultFile, u"x3d (*.x3d)|*.x3d", 0), u"");
    EXPECT_EQ(shownFolder, folder_);
  }
  // There the initial name is selected when such a file exists.
  const std::string file = makeFile("file.x3d");
  // The folder "C:" is replaced by the current one, and the name "file.x3d" is then looked up
  // there.
  EXPECT_EQ(acceptSelected(file, u"C:\\file.x3d"), fromNative(file));
  EXPECT_EQ(g_chdir(before), 0);
  g_free(before);
}

TEST_F(DesktopDialogsTest, AFileNameThatIsNotUtf8ComesBackAsTheSameBytes) {
  const std::string file = makeFile("kurv\xe9.x3d");  // Latin-1, not UTF-8
  // Folder and name are converted apart and joined with a backslash, where the initial file is
  // split. The check below compares bytes, so a replacement character anywhere on the way would
  // fail it.
  const std::u16string chosen = acceptSelected(file, fromNative(file.substr(0, folder_.size())) +
                                                         u"\\" + fromNative("kurv\xe9.x3d"));
  EXPECT_EQ(toNative(chosen), file);
}

TEST_F(DesktopDialogsTest, APathOfMoreThan259CharactersGivesEmptyText) {
  const std::string sub(150, 'd');
  ASSERT_EQ(g_mkdir_with_parents((folder_ + "/" + sub).c_str(), 0700), 0);
  const std::size_t prefix = folder_.size() + 1 + sub.size() + 1;
  // Keeps the unsigned subtractions below from wrapping: the prefix is at most 248, so the shorter
  // name has at least 259 - 248 - 4 = 7 letters.
  ASSERT_LT(prefix + 10, 259u);
  // The 4 is the length of ".x3d". With a prefix of 180 this gives 75 letters, and 180 + 75 + 4 =
  // 259.
  const std::string fits(259 - prefix - 4, 'f');
  const std::string tooLong(260 - prefix - 4, 'f');
  const std::string fitting = makeFile(sub + "/" + fits + ".x3d");
  const std::string over = makeFile(sub + "/" + tooLong + ".x3d");
  ASSERT_EQ(fitting.size(), 259u);
  ASSERT_EQ(over.size(), 260u);
  const std::u16string folder = fromNative(folder_ + "/" + sub) + u"\\";
  // The name buffer of 260 includes the terminating zero, so 259 is the longest path that comes
  // back whole.
  EXPECT_EQ(acceptSelected(fitting, folder + fromNative(fits + ".x3d")), fromNative(fitting));
  // The chooser does select and accept this file; the path is cleared afterwards because its size
  // reaches 260.
  EXPECT_EQ(acceptSelected(over, folder + fromNative(tooLong + ".x3d")), u"");
}

TEST_F(DesktopDialogsTest, TheMessageHasTheTitleTheLinesOneOkButtonAndNoIcon) {
  bool seen = false;
  DialogDriver driver([&] {
    GtkWidget* box = shownDialog(GTK_TYPE_MESSAGE_DIALOG);
    if (!box) return false;
    seen = true;
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Ostrafel 0.7  p.wendlo 8.8.23");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(box)));
    // Measured with the box's own font, as showMessage does, so the expected width follows the
    // theme of the machine.
    PangoLayout* title = gtk_widget_create_pango_layout(box, "Ostrafel 0.7  p.wendlo 8.8.23");
    int titleWidth = 0;
    pango_layout_get_pixel_size(title, &titleWidth, nullptr);
    g_object_unref(title);
    int width = 0;
    gtk_window_get_size(GTK_WINDOW(box), &width, nullptr);
    // A title bar needs room for its buttons too.
    EXPECT_GE(width, titleWidth + 120) << "the whole title fits above the short lines";
    std::vector<GtkWidget*> widgets;
    collect(box, widgets);
    std::vector<GtkWidget*> buttons;
    int images = 0;
    bool textShown = false;
    for (GtkWidget* w : widgets) {
      // A message box may hold hidden parts, which must not count as an icon or a second button.
      if (!gtk_widget_is_visible(w)) continue;
      if (GTK_IS_BUTTON(w)) buttons.push_back(w);
      if (GTK_IS_IMAGE(w)) ++images;
      // The text is passed with carriage returns, and each one must arrive as a line feed, the
      // last included.
      if (GTK_IS_LABEL(w) && std::string(gtk_label_get_text(GTK_LABEL(w))) ==
                                 "curve.inc created \n2  points\n-   array added\n") {
        textShown = true;
      }
    }
    EXPECT_EQ(images, 0);
    EXPECT_TRUE(textShown);
    EXPECT_EQ(buttons.size(), 1u);
    if (buttons.size() != 1) return false;  // the driver closes the box in the end
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(box), buttons[0]), GTK_RESPONSE_OK);
    // Clicks the button itself instead of sending a response, so the test also covers that the
    // button closes the box.
    gtk_button_clicked(GTK_BUTTON(buttons[0]));
    return true;
  });
  dialogs_.showMessage(u"Ostrafel 0.7  p.wendlo 8.8.23",
                       u"curve.inc created \r2  points\r-   array added\r");
  EXPECT_TRUE(seen);
  EXPECT_EQ(shownDialog(GTK_TYPE_MESSAGE_DIALOG), nullptr) << "the box is closed";
}

TEST_F(DesktopDialogsTest, AFileNameThatIsNotUtf8StillShowsInTheMessage) {
  std::string shown;
  DialogDriver driver([&] {
    GtkWidget* box = shownDialog(GTK_TYPE_MESSAGE_DIALOG);
    if (!box) return false;
    gchar* text = nullptr;
    // The property is read as a new copy, which has to be freed.
    g_object_get(box, "text", &text, nullptr);
    shown = text ? text : "";
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    return true;
  });
  dialogs_.showMessage(u"Info:", fromNative("cannot open kurv\xe9.x3d"));
  // The byte e9 is not valid before a "." in UTF-8, so it shows as U+FFFD, whose UTF-8 bytes are
  // ef bf bd. Only the display changes; the chooser's answer keeps the original byte.
  EXPECT_EQ(shown, "cannot open kurv\xef\xbf\xbd.x3d");
}

}  // namespace
}  // namespace ostrafel
