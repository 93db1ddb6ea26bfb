"""The part of the add-on that needs no Blender: finding the ostrafel
program, running it on an X3D file and sorting what it prints into the
reports that Blender shows. Plain Python, so that it can be tested without
Blender."""

import os
import shutil
import subprocess
import tempfile

PROGRAM_NAME = "ostrafel.exe" if os.name == "nt" else "ostrafel"

WARNING_PREFIX = "ostrafel: warning: "
NOTE_PREFIX = "ostrafel: note: "


class ConversionError(Exception):
    """A failure that the add-on reports as it is, in one sentence."""


def _runnable(path):
    return os.path.isfile(path) and os.access(path, os.X_OK)


def find_program(preference, addon_dir, search_path):
    """The program to run: the one that the add-on's preferences name (a
    file, or a folder that holds it), else the one beside the add-on, else
    the one on `search_path` (the value of PATH). Raises ConversionError
    that says where it looked."""
    if preference:
        chosen = os.path.join(preference, PROGRAM_NAME) if os.path.isdir(preference) else preference
        if _runnable(chosen):
            return chosen
        raise ConversionError(
            "the Ostrafel program set in the add-on's preferences is not there or cannot be run: %s" % chosen)
    beside = os.path.join(addon_dir, PROGRAM_NAME)
    if _runnable(beside):
        return beside
    on_path = shutil.which(PROGRAM_NAME, path=search_path) if search_path else None
    if on_path:
        return on_path
    raise ConversionError(
        "cannot find the Ostrafel program %s: not set in the add-on's preferences, not beside the add-on "
        "(%s), not on PATH (%s); install Ostrafel or set the program in the add-on's preferences"
        % (PROGRAM_NAME, beside, search_path or "empty"))


def command(program, x3d_name, povray, world):
    """The argument list of one conversion: no shell reads it, so any name
    passes as it is; `--` keeps a name that starts with "-" a file."""
    arguments = [program, "--povray", povray]
    if world:
        arguments.append("--world")
    return arguments + ["--", x3d_name]


class Outcome:
    """What one run printed: the summary (standard output) and each line of
    standard error with the level of its report."""

    def __init__(self, program, exit_code, summary, messages):
        self.program = program
        self.exit_code = exit_code
        self.summary = summary
        self.messages = messages

    def converted(self):
        return self.exit_code == 0

    def failures(self):
        """The ERROR lines of a failed run; when it printed none (it
        crashed, or was killed), one that says how it ended."""
        if self.converted():
            return []
        failures = [line for level, line in self.messages if level == "ERROR"]
        if failures:
            return failures
        if self.exit_code < 0:
            return ["the Ostrafel program %s was ended by signal %d" % (self.program, -self.exit_code)]
        return ["the Ostrafel program %s failed with exit status %d" % (self.program, self.exit_code)]


def message_levels(stderr_text, exit_code):
    """Each line of standard error as (level, line): a warning as WARNING, a
    note as INFO, any other line (the failure) as ERROR when the program
    failed, else as WARNING."""
    other = "ERROR" if exit_code != 0 else "WARNING"
    messages = []
    for line in stderr_text.splitlines():
        if not line.strip():
            continue
        if line.startswith(WARNING_PREFIX):
            messages.append(("WARNING", line))
        elif line.startswith(NOTE_PREFIX):
            messages.append(("INFO", line))
        else:
            messages.append((other, line))
    return messages


def run(arguments, folder):
    """Runs the program in `folder` and returns its Outcome. Raises
    ConversionError when it cannot start."""
    try:
        finished = subprocess.run(arguments, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, check=False)
    except OSError as error:
        raise ConversionError("cannot start the Ostrafel program %s: %s" % (arguments[0], error.strerror or error))
    stdout = finished.stdout.decode("utf-8", errors="replace")
    stderr = finished.stderr.decode("utf-8", errors="replace")
    summary = "\n".join(line.rstrip() for line in stdout.splitlines() if line.strip())
    return Outcome(arguments[0], finished.returncode, summary, message_levels(stderr, finished.returncode))


def place_file(source, destination):
    """Copies `source` to `destination` through a new file beside it, which
    takes its place only when whole: a failure leaves the earlier file as it
    was. The new file has the permissions of the one it replaces, or those of
    `source`."""
    if os.path.isdir(destination):
        raise ConversionError("cannot write %s: it is a folder" % destination)
    # Write-protected for this user, or for anyone (which root would
    # otherwise pass over), as the program itself and editors refuse it.
    if os.path.exists(destination) and (not os.stat(destination).st_mode & 0o222 or
                                        not os.access(destination, os.W_OK)):
        raise ConversionError("cannot write %s: it is read-only" % destination)
    folder = os.path.dirname(os.path.abspath(destination))
    try:
        handle, partial = tempfile.mkstemp(dir=folder, prefix=".ostrafel-", suffix=".part")
    except OSError as error:
        raise ConversionError("cannot write into %s: %s" % (folder, error.strerror or error))
    os.close(handle)
    try:
        shutil.copyfile(source, partial)
        shutil.copymode(destination if os.path.exists(destination) else source, partial)
        os.replace(partial, destination)
    except OSError as error:
        if os.path.exists(partial):
            os.remove(partial)
        raise ConversionError("cannot write %s: %s" % (destination, error.strerror or error))
