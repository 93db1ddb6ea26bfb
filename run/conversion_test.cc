#include "run/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "povray_rules/warning_texts.h"
#include "preview/preview_scene.h"
#include "files/file_errors.h"
#include "testing/doubles/memory_file_system.h"

namespace ostrafel {
namespace {

// `records` point-data records in the layout of curve.x3d.
std::string sceneOf(int records) {
  std::string bytes = "<Scene>\n";
  for (int n = 0; n < records; ++n) {
    bytes += "<Transform DEF=\"pointData_" + std::to_string(n) +
             "_TRANSFORM\"\ntranslation=\"-1 2 3\"\nscale=\"0.5 0.5 0.5\"\nrotation=\"0 0 1 0\"\n"
             "</Transform>\n";
  }
  return bytes + "</Scene>\n";
}

// The records and the facts for the warnings come from one reading of the
// input: a file that changed between two readings could not give facts that
// do not match the records.
TEST(Conversion, ReadsTheInputOnce) {
  const std::string bytes = sceneOf(2000);
  for (std::size_t chunk : {std::size_t{4096}, static_cast<std::size_t>(-1)}) {
    SCOPED_TRACE(testing::Message() << "reads of " << chunk << " bytes");
    MemoryFileSystem fs;
    fs.files[u"scene.x3d"] = bytes;
    fs.readChunk = chunk;
    const Conversion conversion = convertFile(fs, u"scene.x3d");
    ASSERT_TRUE(conversion.converted());
    EXPECT_EQ(conversion.pointDataCount, 2000);
    // Every byte once.
    EXPECT_EQ(fs.bytesRead, static_cast<long long>(bytes.size()));
  }
}

// `records` point-data records as Blender writes them, well-formed XML.
std::string blenderSceneOf(int records) {
  std::string bytes = "<Scene>\n";
  for (int n = 0; n < records; ++n) {
    bytes += "<Transform DEF=\"pointData_" + std::to_string(n) +
             "_TRANSFORM\"\n translation=\"-1 2 3\"\n scale=\"0.5 0.5 0.5\"\n rotation=\"0 0 1 0\"\n"
             " >\n</Transform>\n";
  }
  return bytes + "</Scene>\n";
}

// The same scene after a point with its attributes on its Transform line,
// which is not Blender's layout: the file is read as XML.
std::string otherLayoutSceneOf(int records) {
  return "<Scene>\n<Transform DEF='pointData_x_TRANSFORM' translation='1 2 3'/>\n" +
         blenderSceneOf(records).substr(8);
}

// The file is opened once: the line scan, and the reading as XML where the
// scan meets another layout or for world positions, read the same open file.
// It is read as XML once at the most: that reading finds the sheared
// parents too.
TEST(Conversion, OpensTheInputOnce) {
  struct Case {
    const char* what;
    std::string x3d;
    Positions positions;
    std::int64_t points;
    int rewinds;  // readings after the line scan, from the first byte
  };
  const std::string nested =
      "<Scene>\n<Transform DEF=\"Empty_TRANSFORM\"\n translation=\"0 0 0\"\n scale=\"1 2 1\"\n"
      " rotation=\"0 0 1 0\"\n >\n" + blenderSceneOf(2).substr(8, blenderSceneOf(2).size() - 17) +
      "</Transform>\n</Scene>\n";
  const Case cases[] = {
      {"Blender's layout", blenderSceneOf(3), Positions::asWritten, 3, 0},
      {"another layout", otherLayoutSceneOf(3), Positions::asWritten, 4, 1},
      {"another layout in parts", otherLayoutSceneOf(12000), Positions::asWritten, 12001, 1},
      {"world positions", blenderSceneOf(3), Positions::world, 3, 0},
      // The line scan's records, then the same file read as XML for the
      // parents whose shear the file lost.
      {"a point inside another Transform", nested, Positions::asWritten, 2, 1},
      {"a point inside another Transform, another layout",
       "<Scene>\n<Transform DEF='pointData_x_TRANSFORM' translation='1 2 3'/>\n" + nested.substr(8),
       Positions::asWritten, 3, 1},
  };
  for (const Case& c : cases) {
    for (const bool atOffsets : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (atOffsets ? ", at offsets" : ", in turn"));
      MemoryFileSystem fs;
      fs.files[u"scene.x3d"] = c.x3d;
      fs.readsAtOffsets = atOffsets;
      const Conversion conversion = convertFile(fs, u"scene.x3d", PointArrayForm::mixed, c.positions);
      ASSERT_TRUE(conversion.converted());
      EXPECT_EQ(conversion.pointDataCount, c.points);
      EXPECT_EQ(fs.opens, 1);
      // Read in turn, each reading after the scan starts the file again.
      if (!atOffsets) {
        EXPECT_EQ(fs.rewinds, c.rewinds);
      }
    }
  }
}

// Another program that puts a new file in the input's place, or cuts it,
// after the line scan: the include is made from one reading of the file
// that was opened, or not at all, never from a second open's empty or
// other bytes (which made a header-only include over the good one).
TEST(Conversion, AFileReplacedOrCutAfterTheLineScanGivesNoIncludeOfOtherBytes) {
  const std::string x3d = otherLayoutSceneOf(3);
  MemoryFileSystem alone;
  alone.files[u"scene.x3d"] = x3d;
  ASSERT_TRUE(convertFile(alone, u"scene.x3d").converted());
  const std::string include = alone.files[u"scene.inc"];
  for (const char* replacement : {"", "<Scene>\n<Transform DEF='b_TRANSFORM'/>\n</Scene>\n"}) {
    SCOPED_TRACE(testing::Message() << "replaced by \"" << replacement << "\"");
    MemoryFileSystem fs;
    fs.files[u"scene.x3d"] = x3d;
    fs.replacedAtReopen = replacement;
    const Conversion conversion = convertFile(fs, u"scene.x3d");
    ASSERT_TRUE(conversion.converted());
    EXPECT_EQ(conversion.pointDataCount, 4);
    EXPECT_EQ(fs.files[u"scene.inc"], include);
  }
  for (const bool atOffsets : {true, false}) {
    SCOPED_TRACE(atOffsets ? "emptied, read at offsets" : "emptied, read in turn");
    MemoryFileSystem fs;
    fs.files[u"scene.x3d"] = x3d;
    fs.files[u"scene.inc"] = "earlier";
    fs.readsAtOffsets = atOffsets;
    fs.emptyAfter = 1;
    const Conversion conversion = convertFile(fs, u"scene.x3d");
    EXPECT_EQ(conversion.status, ConversionStatus::cannotRead);
    EXPECT_TRUE(conversion.error == FileError::changed || conversion.error == FileError::shrank)
        << conversion.error.message();
    EXPECT_EQ(fs.files[u"scene.inc"], "earlier");
  }
}

// A Transform in a comment or CDATA section of a file in Blender's layout
// is no Transform of the scene: it gives no point.
TEST(Conversion, ATransformInACommentOrCdataSectionGivesNoPoint) {
  const std::string scene = blenderSceneOf(3);
  const std::string hidden = blenderSceneOf(1).substr(8, blenderSceneOf(1).size() - 8 - 9);
  MemoryFileSystem plain;
  plain.files[u"scene.x3d"] = scene;
  ASSERT_TRUE(convertFile(plain, u"scene.x3d").converted());
  const std::string include = plain.files[u"scene.inc"];
  for (const std::string& wrapped : {"<!--\n" + hidden + "-->\n", "<Script><![CDATA[\n" + hidden + "]]></Script>\n"}) {
    for (const std::size_t at : {std::size_t{8}, scene.size() - 9}) {
      SCOPED_TRACE(testing::Message() << wrapped << "at " << at);
      MemoryFileSystem fs;
      std::string x3d = scene;
      fs.files[u"scene.x3d"] = x3d.insert(at, wrapped);
      const Conversion conversion = convertFile(fs, u"scene.x3d");
      ASSERT_TRUE(conversion.converted());
      EXPECT_EQ(conversion.pointDataCount, 3);
      EXPECT_EQ(fs.files[u"scene.inc"], include);
    }
  }
}

// A Transform line is Blender's only where nothing but spaces and tabs
// comes before the Transform: with another element's attributes or text
// before it on its line, the file is read as XML, and its points are those
// of the same scene in Blender's layout.
// An attribute line whose numbers X3D's other separators part (commas, tabs,
// runs of spaces) is read as XML, which parts them as X3D does: the include
// is that of the file with Blender's single spaces.
TEST(Conversion, AttributeValuesWithOtherSeparatorsAreReadAsXml) {
  const auto sceneWith = [](const std::string& translation) {
    std::string bytes = "<X3D>\n<Scene>\n";
    for (int n = 1; n <= 4; ++n) {
      bytes += "\t<Transform DEF=\"pointData_" + std::to_string(n) + "_TRANSFORM\"\n translation=\"" +
               (n == 2 ? translation : "-" + std::to_string(n) + " 4 0.5") +
               "\"\n scale=\"0.25 0.25 0.25\"\n rotation=\"0 0 1 0\"\n >\n</Transform>\n";
    }
    return bytes + "</Scene>\n</X3D>\n";
  };
  MemoryFileSystem blender;
  blender.files[u"scene.x3d"] = sceneWith("-2 4 0.5");
  const Conversion expected = convertFile(blender, u"scene.x3d");
  ASSERT_TRUE(expected.converted());
  EXPECT_TRUE(expected.notes.empty());
  for (const char* translation : {"-2,4,0.5", "-2, 4, 0.5", "-2\t4 0.5", "-2  4 0.5", " -2 4 0.5", "-2 4 0.5 "}) {
    SCOPED_TRACE(translation);
    MemoryFileSystem fs;
    fs.files[u"scene.x3d"] = sceneWith(translation);
    const Conversion conversion = convertFile(fs, u"scene.x3d");
    ASSERT_TRUE(conversion.converted());
    EXPECT_EQ(conversion.notes.size(), 1u);
    EXPECT_EQ(conversion.warnings, expected.warnings);
    EXPECT_EQ(fs.files[u"scene.inc"], blender.files[u"scene.inc"]);
  }
}

TEST(Conversion, ATransformLineWithMoreBeforeTheTransformIsReadAsXml) {
  const auto sceneWith = [](const std::string& before, const std::string& after) {
    std::string bytes = "<X3D>\n<Scene>\n";
    for (int n = 1; n <= 4; ++n) {
      bytes += (n == 2 ? before : "\t") + "<Transform DEF=\"pointData_" + std::to_string(n) +
               "_TRANSFORM\"\n translation=\"-" + std::to_string(n) + " " + std::to_string(n * n) +
               " 0.5\"\n scale=\"0.25 0.25 0.25\"\n rotation=\"0 0 1 0\"\n >\n</Transform>\n" +
               (n == 2 ? after : "");
    }
    return bytes + "</Scene>\n</X3D>\n";
  };
  MemoryFileSystem blender;
  blender.files[u"scene.x3d"] = sceneWith("\t \t", "");
  const Conversion expected = convertFile(blender, u"scene.x3d");
  ASSERT_TRUE(expected.converted());
  ASSERT_EQ(expected.pointDataCount, 4);
  EXPECT_TRUE(expected.notes.empty());
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"another element's attributes", "<Group translation=\"1 2 3\" scale='2 2 2'>", "</Group>\n"},
      {"another element's DEF", "<Group DEF='g'><MyTransform DEF=\"q\"/>", "</Group>\n"},
      {"a Transform without DEF", "<Transform translation=\"1 2 3\">", "</Transform>\n"},
      {"a Transform closed on the line", "<Transform/>", ""},
      {"text", "text ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.files[u"scene.x3d"] = sceneWith(c.before, c.after);
    const Conversion conversion = convertFile(fs, u"scene.x3d");
    ASSERT_TRUE(conversion.converted());
    EXPECT_EQ(conversion.pointDataCount, 4);
    EXPECT_EQ(conversion.notes.size(), 1u);
    EXPECT_EQ(fs.files[u"scene.inc"], blender.files[u"scene.inc"]);
  }
}

// The hints about what the include lacks are true of every kind of file,
// whichever reading it took: advice about Blender's exporter only where
// the generator meta names Blender or nothing.
TEST(Conversion, HintsFitTheFile) {
  const std::string blender = "<X3D>\n<head>\n<meta name=\"generator\" content=\"Blender 3.4.1\"/>\n</head>\n";
  const std::string webots = "<X3D>\n<head>\n<meta name=\"generator\" content=\"Webots\"/>\n</head>\n";
  const std::string meshes = "<Scene>\n<Transform DEF=\"pointData_1_ifs_TRANSFORM\"\n translation=\"1 2 3\"\n"
                             " scale=\"1 1 1\"\n rotation=\"0 0 1 0\"\n >\n</Transform>\n</Scene>\n</X3D>\n";
  const std::u16string cut = warning_text::cutShort();
  struct Case {
    const char* what;
    std::string x3d;
    std::u16string last;  // the last warning
    bool cutShort;
  };
  const Case cases[] = {
      {"no Transform, from Blender", blender + "<Scene/>\n</X3D>\n",
       u"no point data: the file holds no Transform at all (no Transform DEF= line), as Blender writes "
       u"Empties with \"Hierarchy\" off: export with \"Hierarchy\" on; the include holds only its header", false},
      {"no Transform, from another program", webots + "<Scene/>\n</X3D>\n",
       u"no point data: the file holds no Transform at all (no Transform DEF= line); the include holds "
       u"only its header", false},
      {"Transforms without a name", webots + "<Scene>\n<Transform translation='1 2 3'/>\n</Scene>\n</X3D>\n",
       u"no point data: 1 Transform is in the file, none with a name (DEF=), and only a named Transform "
       u"can be a point: name the points pointData_001, pointData_002, ... (DEF=\"pointData_001\"); the "
       u"include holds only its header", false},
      {"Transforms not well-formed", blender + "<Scene>\n<Transform DEF='a' DEF='b'/>\n</Scene>\n</X3D>\n",
       u"no point data: no Transform could be read, the file is not well-formed XML (its first faults are "
       u"named above); the include holds only its header", false},
      {"cut short before any Transform", blender + "<Scene>\n<Shape>\n",
       u"no point data: the file ends before its root element is closed, as a file cut short does (an "
       u"export or a copy that did not finish), and no whole Transform came before the cut; the include "
       u"holds only its header", false},
      {"names on mesh transforms, from another program", webots + meshes,
       u"no point data: no Transform is named pointData... (1 Transform DEF= line seen, 1 of them mesh "
       u"transforms (ifs, skipped)); name the objects of the curve pointData_001, pointData_002, ...; "
       u"the include holds only its header", false},
      {"cut short after points, in Blender's layout", blender + blenderSceneOf(5).substr(0, 300), u"", true},
      {"cut short after points, read as XML", blender + otherLayoutSceneOf(5).substr(0, 300), u"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.files[u"scene.x3d"] = c.x3d;
    const Conversion conversion = convertFile(fs, u"scene.x3d");
    ASSERT_TRUE(conversion.converted());
    ASSERT_FALSE(conversion.warnings.empty());
    if (!c.last.empty()) {
      EXPECT_EQ(conversion.warnings.back(), c.last);
    }
    EXPECT_EQ(std::count(conversion.warnings.begin(), conversion.warnings.end(), cut), c.cutShort ? 1 : 0);
    if (c.cutShort) {
      EXPECT_GT(conversion.pointDataCount, 0);
    }
  }
}

// A file written while it is read in place may have given a mix of its old
// and new bytes: a failure that says so, and the earlier include is kept,
// also where the writer put the modification time back (`touch -r`) and
// only the status-change time tells. Small inputs are read in one part,
// large ones in several, at offsets or in turn; with --world the file is
// read as XML.
TEST(Conversion, AFileThatChangesWhileItIsReadIsAFailure) {
  struct Case {
    const char* what;
    int records;
    bool atOffsets;
    long long changeAt;
  };
  const Case cases[] = {
      {"one part, at its first read", 100, true, 0},
      {"one part, at its end", 100, true, 8000},
      {"in parts at offsets, in the first", 12000, true, 1000},
      {"in parts at offsets, in a later one", 12000, true, 1000000},
      {"in parts read in turn, in a later one", 12000, false, 1000000},
  };
  for (const Case& c : cases) {
    for (const bool keepsModifiedTime : {false, true}) {
      for (const Positions positions : {Positions::asWritten, Positions::world}) {
        SCOPED_TRACE(testing::Message()
                     << c.what << (keepsModifiedTime ? ", its modification time put back" : "")
                     << (positions == Positions::world ? ", --world" : ""));
        MemoryFileSystem fs;
        fs.files[u"scene.x3d"] = sceneOf(c.records);
        fs.files[u"scene.inc"] = "earlier";
        fs.readsAtOffsets = c.atOffsets;
        ASSERT_LT(c.changeAt, static_cast<long long>(fs.files[u"scene.x3d"].size()));
        fs.changeAt = c.changeAt;
        fs.changeKeepsModifiedTime = keepsModifiedTime;
        const Conversion conversion =
            convertFile(fs, u"scene.x3d", PointArrayForm::mixed, positions);
        EXPECT_EQ(conversion.status, ConversionStatus::cannotRead);
        EXPECT_EQ(conversion.error, FileError::changed);
        EXPECT_EQ(fs.files[u"scene.inc"], "earlier");
        EXPECT_EQ(fs.openOutputs, 0);
      }
    }
  }
  // The same file unchanged converts.
  MemoryFileSystem fs;
  fs.files[u"scene.x3d"] = sceneOf(12000);
  EXPECT_TRUE(convertFile(fs, u"scene.x3d").converted());
}

// A file system that reports a smaller size than the file holds: the
// reads end at that size, and what they gave is part of the file, not an
// include's worth of points. The bytes past it make it a failure, the
// earlier include kept.
TEST(Conversion, AFileThatHoldsMoreThanItsSizeSaidIsAFailure) {
  struct Case {
    const char* what;
    int records;
    bool atOffsets;
    Positions positions;
  };
  const Case cases[] = {
      {"one part", 100, true, Positions::asWritten},
      {"in parts at offsets", 12000, true, Positions::asWritten},
      {"in parts read in turn", 12000, false, Positions::asWritten},
      {"read as XML (--world)", 100, true, Positions::world},
  };
  for (const Case& c : cases) {
    for (const bool nothing : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (nothing ? ", its size said 0" : ", half"));
      MemoryFileSystem fs;
      fs.files[u"scene.x3d"] = sceneOf(c.records);
      fs.files[u"scene.inc"] = "earlier";
      fs.readsAtOffsets = c.atOffsets;
      fs.reportedSizes[u"scene.x3d"] = nothing ? 0 : fs.files[u"scene.x3d"].size() / 2;
      const Conversion conversion =
          convertFile(fs, u"scene.x3d", PointArrayForm::mixed, c.positions);
      EXPECT_EQ(conversion.status, ConversionStatus::cannotRead);
      EXPECT_EQ(conversion.error, FileError::changed);
      EXPECT_EQ(fs.files[u"scene.inc"], "earlier");
      EXPECT_EQ(fs.openOutputs, 0);
    }
  }
}

// The cause as the message gives it.
TEST(Conversion, TheChangeIsSaid) {
  EXPECT_EQ(make_error_code(FileError::changed).message(), "it changed while it was read");
}

// Where the file system cannot tell whether the include would replace the
// input itself, no include is written, and the cause is said.
TEST(Conversion, AnIncludeThatMayBeTheInputIsNotWritten) {
  MemoryFileSystem fs;
  fs.files[u"scene.x3d"] = sceneOf(3);
  fs.files[u"scene.inc"] = "earlier";
  fs.unknowable.insert(u"scene.inc");
  const Conversion conversion = convertFile(fs, u"scene.x3d");
  EXPECT_EQ(conversion.status, ConversionStatus::cannotWrite);
  EXPECT_EQ(conversion.error, std::errc::permission_denied);
  EXPECT_EQ(fs.files[u"scene.inc"], "earlier");
  EXPECT_EQ(fs.openOutputs, 0);
}

// The preview scene comes beside the include in the include's form and
// replaces only a scene that ostrafel wrote; refused, nothing is written.
TEST(Conversion, APreviewSceneBesideTheIncludeNeverOverAUsersFile) {
  const std::string ours = std::string(kPreviewFirstLine) + "\r\nan earlier preview\r\n";
  struct Case {
    const char* what;
    std::optional<std::string> earlier;  // at the preview's path
    bool unreadable;
    bool readOnly;
    ConversionStatus status;
  };
  const Case cases[] = {
      {"no file there", std::nullopt, false, false, ConversionStatus::converted},
      {"a scene that ostrafel wrote", ours, false, false, ConversionStatus::converted},
      {"a scene of the user", "#version 3.7;\r\n", false, false, ConversionStatus::previewTaken},
      {"a file that cannot be read", ours, true, false, ConversionStatus::cannotWritePreview},
      {"a write-protected scene of ostrafel", ours, false, true, ConversionStatus::cannotWritePreview},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.files[u"/m/scene.x3d"] = sceneOf(3);
    fs.files[u"/m/scene.inc"] = "earlier";
    if (c.earlier) fs.files[u"/m/scene_preview.pov"] = *c.earlier;
    if (c.unreadable) fs.unreadable.insert(u"/m/scene_preview.pov");
    if (c.readOnly) fs.readOnly.insert(u"/m/scene_preview.pov");
    const Conversion conversion =
        convertFile(fs, u"/m/scene.x3d", PointArrayForm::vectorsOnly, Positions::asWritten, Preview::beside);
    EXPECT_EQ(conversion.status, c.status);
    EXPECT_EQ(conversion.previewPath, u"/m/scene_preview.pov");
    EXPECT_EQ(fs.openOutputs, 0);
    if (c.status == ConversionStatus::converted) {
      EXPECT_NE(fs.files[u"/m/scene.inc"], "earlier");
      EXPECT_TRUE(fs.files[u"/m/scene_preview.pov"].starts_with(kPreviewFirstLine));
      EXPECT_NE(fs.files[u"/m/scene_preview.pov"].find("\r\n#version 3.7;\r\n#include \"scene.inc\"\r\n"),
                std::string::npos);
    } else {
      EXPECT_FALSE(failureText(conversion).empty());
      EXPECT_EQ(fs.files.count(u"/m/scene_preview.pov"), c.earlier ? 1u : 0u);
      if (c.earlier) {
        EXPECT_EQ(fs.files[u"/m/scene_preview.pov"], *c.earlier);
      }
    }
    // Refused before the include, that is left as it was; a scene that
    // cannot take its place fails after the include.
    EXPECT_EQ(fs.files[u"/m/scene.inc"] == "earlier",
              c.status == ConversionStatus::previewTaken || c.unreadable);
  }
}

TEST(Conversion, NoPreviewUnlessAskedAndNoneOfAnIncludeWithoutShapes) {
  MemoryFileSystem fs;
  fs.files[u"/m/scene.x3d"] = sceneOf(3);
  EXPECT_TRUE(convertFile(fs, u"/m/scene.x3d").converted());
  EXPECT_EQ(fs.files.count(u"/m/scene_preview.pov"), 0u);
  fs.files[u"/m/scene.x3d"] = "<Scene>\n</Scene>\n";
  const Conversion conversion =
      convertFile(fs, u"/m/scene.x3d", PointArrayForm::mixed, Positions::asWritten, Preview::beside);
  EXPECT_TRUE(conversion.converted());
  EXPECT_EQ(fs.files.count(u"/m/scene_preview.pov"), 0u);
  ASSERT_FALSE(conversion.warnings.empty());
  EXPECT_EQ(conversion.warnings.back(), u"no preview scene: the include declares no shape");
}

}  // namespace
}  // namespace ostrafel
