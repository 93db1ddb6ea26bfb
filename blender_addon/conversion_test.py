"""Tests of ostrafel_export/conversion.py, the add-on's part that needs no
Blender: where it finds the program, the levels of the program's messages,
a real run of the program on a name with spaces and non-ASCII letters, and
the include put in place.

usage: python3 conversion_test.py OSTRAFEL
"""

import os
import shutil
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "ostrafel_export"))
import conversion  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OSTRAFEL = None


def make_program(folder, text="#!/bin/sh\nexit 0\n", mode=0o755):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, conversion.PROGRAM_NAME)
    with open(path, "w") as out:
        out.write(text)
    os.chmod(path, mode)
    return path


class FindProgramTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.chosen = make_program(os.path.join(self.dir, "chosen folder ä"))
        self.beside = make_program(os.path.join(self.dir, "addon"))
        self.on_path = make_program(os.path.join(self.dir, "bin"))
        self.empty = os.path.join(self.dir, "empty")
        os.makedirs(self.empty)

    def test_the_first_place_that_holds_it(self):
        addon, path, empty = os.path.dirname(self.beside), os.path.dirname(self.on_path), self.empty
        cases = [
            # (preference, add-on folder, PATH, found)
            (self.chosen, addon, path, self.chosen),
            (os.path.dirname(self.chosen), addon, path, self.chosen),
            ("", addon, path, self.beside),
            ("", empty, empty + os.pathsep + path, self.on_path),
        ]
        for preference, addon_dir, search_path, found in cases:
            with self.subTest(preference=preference, addon_dir=addon_dir, search_path=search_path):
                self.assertEqual(conversion.find_program(preference, addon_dir, search_path), found)

    def test_where_it_looked_when_it_is_nowhere(self):
        with self.assertRaises(conversion.ConversionError) as raised:
            conversion.find_program("", self.empty, self.empty)
        text = str(raised.exception)
        self.assertIn(os.path.join(self.empty, conversion.PROGRAM_NAME), text)
        self.assertIn("not on PATH (%s)" % self.empty, text)
        self.assertIn("preferences", text)

    def test_a_preference_that_names_nothing_runnable_is_no_fallback(self):
        not_runnable = make_program(os.path.join(self.dir, "plain"), mode=0o644)
        for preference in (os.path.join(self.dir, "missing"), not_runnable, self.empty):
            with self.subTest(preference=preference):
                with self.assertRaises(conversion.ConversionError) as raised:
                    conversion.find_program(preference, os.path.dirname(self.beside), "")
                self.assertIn("preferences", str(raised.exception))


class MessageLevelsTest(unittest.TestCase):
    def test_each_line_its_level(self):
        cases = [
            # (standard error, exit status, levels)
            ("ostrafel: warning: a.x3d: w1\nostrafel: warning: a.x3d: w2\n", 0, ["WARNING", "WARNING"]),
            ("ostrafel: note: a.x3d: read as XML\nostrafel: warning: a.x3d: w\n", 0, ["INFO", "WARNING"]),
            ("ostrafel: cannot read a.x3d: the file is empty\n", 1, ["ERROR"]),
            ("ostrafel: --povray takes 3.7 or 3.8, not 4\nusage: ostrafel ...\n\n", 2, ["ERROR", "ERROR"]),
            ("something new\r\n", 0, ["WARNING"]),
        ]
        for stderr, code, levels in cases:
            with self.subTest(stderr=stderr):
                messages = conversion.message_levels(stderr, code)
                self.assertEqual([level for level, _ in messages], levels)
                self.assertEqual([line for _, line in messages], [l for l in stderr.splitlines() if l.strip()])


class RunTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="run test ä ")
        self.addCleanup(shutil.rmtree, self.dir)

    def test_a_name_with_spaces_and_non_ascii_letters(self):
        name = "-My Scène ä.x3d"
        shutil.copy(os.path.join(ROOT, "testing/blender/exports/parented_empty.x3d"), os.path.join(self.dir, name))
        outcome = conversion.run(conversion.command(OSTRAFEL, name, "3.7", True), self.dir)
        self.assertEqual(outcome.exit_code, 0)
        self.assertTrue(outcome.summary.startswith("-My Scène ä.inc created"), outcome.summary)
        self.assertTrue(os.path.isfile(os.path.join(self.dir, "-My Scène ä.inc")))
        self.assertTrue(outcome.messages)
        for level, line in outcome.messages:
            self.assertIn(level, ("WARNING", "INFO"))
            self.assertTrue(line.startswith("ostrafel: "), line)
            self.assertIn("-My Scène ä.x3d: ", line)

    def test_a_failure_as_errors(self):
        with open(os.path.join(self.dir, "empty.x3d"), "w"):
            pass
        outcome = conversion.run(conversion.command(OSTRAFEL, "empty.x3d", "3.8", False), self.dir)
        self.assertEqual(outcome.exit_code, 1)
        self.assertEqual(outcome.messages, [("ERROR", "ostrafel: cannot read empty.x3d: the file is empty")])
        self.assertEqual(outcome.failures(), ["ostrafel: cannot read empty.x3d: the file is empty"])

    def test_a_failure_without_words_says_how_it_ended(self):
        cases = [("exit 3", "failed with exit status 3"), ("kill -SEGV $$", "was ended by signal 11")]
        for script, ending in cases:
            with self.subTest(script=script):
                program = make_program(os.path.join(self.dir, "bin"), text="#!/bin/sh\n%s\n" % script)
                outcome = conversion.run(conversion.command(program, "a.x3d", "3.8", False), self.dir)
                self.assertFalse(outcome.converted())
                self.assertEqual(outcome.failures(), ["the Ostrafel program %s %s" % (program, ending)])

    def test_a_program_that_cannot_start(self):
        program = make_program(os.path.join(self.dir, "bin"), text="not a program\0\n")
        with self.assertRaises(conversion.ConversionError) as raised:
            conversion.run(conversion.command(program, "a.x3d", "3.8", False), self.dir)
        self.assertIn("cannot start the Ostrafel program %s: " % program, str(raised.exception))


class PlaceFileTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.source = os.path.join(self.dir, "new.inc")
        with open(self.source, "w") as out:
            out.write("new\n")

    def read(self, path):
        with open(path) as text:
            return text.read()

    def test_replaces_the_earlier_file_keeping_its_permissions(self):
        destination = os.path.join(self.dir, "scène ä.inc")
        with open(destination, "w") as out:
            out.write("earlier\n")
        os.chmod(destination, 0o640)
        conversion.place_file(self.source, destination)
        self.assertEqual(self.read(destination), "new\n")
        self.assertEqual(stat.S_IMODE(os.stat(destination).st_mode), 0o640)
        self.assertEqual(sorted(os.listdir(self.dir)), ["new.inc", "scène ä.inc"])

    def test_refusals_leave_the_earlier_file(self):
        read_only = os.path.join(self.dir, "read-only.inc")
        with open(read_only, "w") as out:
            out.write("earlier\n")
        os.chmod(read_only, 0o444)
        cases = [(read_only, "it is read-only"), (os.path.join(self.dir, "missing", "a.inc"), "cannot write into")]
        for destination, reason in cases:
            with self.subTest(destination=destination):
                with self.assertRaises(conversion.ConversionError) as raised:
                    conversion.place_file(self.source, destination)
                self.assertIn(reason, str(raised.exception))
        self.assertEqual(self.read(read_only), "earlier\n")


class ManifestTest(unittest.TestCase):
    """The manifest that Blender 4.2 and later read to install the add-on
    as an extension: TOML with the fields that its schema 1.0.0 requires."""

    def test_the_fields_of_an_add_on_extension(self):
        import tomllib  # Python 3.11, as Debian 12 has
        folder = os.path.join(ROOT, "blender_addon", "ostrafel_export")
        with open(os.path.join(folder, "blender_manifest.toml"), "rb") as manifest:
            fields = tomllib.load(manifest)
        for name in ("schema_version", "id", "version", "name", "tagline", "maintainer", "type",
                     "blender_version_min", "license"):
            self.assertIn(name, fields)
        self.assertEqual(fields["schema_version"], "1.0.0")
        self.assertEqual(fields["type"], "add-on")
        self.assertEqual(fields["id"], os.path.basename(folder))
        self.assertIn("files", fields["permissions"])
        for reason in [fields["tagline"]] + list(fields["permissions"].values()):
            self.assertLessEqual(len(reason), 64, reason)
            self.assertNotIn(reason[-1], ".!?", reason)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: python3 conversion_test.py OSTRAFEL")
    OSTRAFEL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
