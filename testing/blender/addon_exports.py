"""Drives the add-on in Blender as a user would from File > Export >
POV-Ray points (.inc): installs it from its zip, builds scenes of
export_scenes.py and runs the export operator on each, with the program on
PATH, named in the add-on's preferences and beside the add-on, then the
failures that the add-on must report in its own words.

usage: blender -b --factory-startup --python addon_exports.py -- ADDON_ZIP OUT_DIR

Writes OUT_DIR/cases.tsv, one line per export: its name, the include, the
POV-Ray form, 1 with World Positions, 1 when the X3D file was kept beside
the include. Prints "== case NAME" before each export and "== end NAME"
after it (Blender prints the operator's reports between the two),
"== error NAME: TEXT" with the error that each failure raised, and
"== menu File > Export: MODULE..." with the modules whose entries the menu
holds.
"""

import os
import shutil
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_scenes  # noqa: E402

# name, scene, folder and name of the include, POV-Ray form, World Positions, Keep X3D File
CASES = [
    ("good", "good", "good", "good.inc", "3.7", False, True),
    ("good_3.8", "good", "good 3.8", "good.inc", "3.8", False, True),
    ("good_temporary", "good", "good temporary", "good.inc", "3.7", False, False),
    ("parented_empty", "parented_empty", "parented", "parented_empty.inc", "3.8", False, True),
    ("parented_empty_world", "parented_empty", "parented world", "parented_empty.inc", "3.8", True, True),
    ("mirrored", "mirrored", "mirrored", "mirrored.inc", "3.7", False, True),
    ("two_curves", "two_curves", "two_curves", "two_curves.inc", "3.7", False, True),
    ("utf8_names", "utf8_names", "Szenen f\u00fcr Blender \u00e4 \u00f8", "Vase \u00fc \u00f8 1.inc", "3.7",
     False, True),
]

recorded = {}


def record_export(path, use_selection=True, use_hierarchy=True, use_compress=False):
    """Stands in for export_scenes.export: the scene is built, the add-on
    exports it with the Selection Only that the scene asks for."""
    recorded["use_selection"] = use_selection


def build(scene):
    builders = {name: function for name, _, function in export_scenes.SCENES}
    builders[scene](os.path.join(bpy.app.tempdir, scene + ".x3d"))
    return recorded["use_selection"]


def export_case(out_dir, name, scene, folder, include, povray, world, keep):
    use_selection = build(scene)
    folder = os.path.join(out_dir, folder)
    os.makedirs(folder, exist_ok=True)
    if scene == "utf8_names":
        # A scene saved under a name with spaces and non-ASCII letters.
        bpy.context.scene.name = "Szene \u00e4 1"
        bpy.ops.wm.save_as_mainfile(filepath=os.path.join(folder, "Szene \u00e4 1.blend"))
    path = os.path.join(folder, include)
    print("== case %s" % name, flush=True)
    bpy.ops.export_scene.ostrafel_points(filepath=path, use_selection=use_selection, povray=povray,
                                         use_world=world, keep_x3d=keep)
    print("== end %s" % name, flush=True)
    return "\t".join([name, path, povray, "1" if world else "0", "1" if keep else "0"])


def expect_error(name, **options):
    """Runs the operator where it must fail and prints the error it raised."""
    build("good")
    try:
        bpy.ops.export_scene.ostrafel_points(filepath=os.path.join(bpy.app.tempdir, "failure.inc"), **options)
    except RuntimeError as error:
        print("== error %s: %s" % (name, str(error).strip().replace("\n", " | ")), flush=True)
    else:
        print("== error %s: none raised" % name, flush=True)


def main():
    args = sys.argv[sys.argv.index("--") + 1:]
    addon_zip, out_dir = args
    export_scenes.export = record_export
    bpy.ops.preferences.addon_install(filepath=addon_zip, overwrite=True)
    bpy.ops.preferences.addon_enable(module="ostrafel_export")
    entries = bpy.types.TOPBAR_MT_file_export._dyn_ui_initialize()
    print("== menu File > Export: %s" % " ".join(sorted({entry.__module__ for entry in entries})), flush=True)
    os.makedirs(out_dir, exist_ok=True)
    lines = [export_case(out_dir, *case) for case in CASES]

    # The program found where no PATH leads to it: named in the add-on's
    # preferences, and beside the add-on.
    preferences = bpy.context.preferences.addons["ostrafel_export"].preferences
    search_path = os.environ["PATH"]
    program = shutil.which("ostrafel", path=search_path)
    nowhere = os.path.join(out_dir, "nothing here")
    os.makedirs(nowhere, exist_ok=True)
    os.environ["PATH"] = nowhere
    preferences.program = program
    lines.append(export_case(out_dir, "good_preference", "good", "good preference", "good.inc", "3.7", False, True))
    preferences.program = ""
    beside = os.path.join(os.path.dirname(sys.modules["ostrafel_export"].__file__), "ostrafel")
    shutil.copy(program, beside)
    lines.append(export_case(out_dir, "good_beside", "good", "good beside", "good.inc", "3.7", False, True))
    os.remove(beside)
    os.environ["PATH"] = search_path
    with open(os.path.join(out_dir, "cases.tsv"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")

    empty = os.path.join(out_dir, "no program here")
    os.makedirs(empty, exist_ok=True)
    os.environ["PATH"] = empty
    expect_error("missing_program")
    not_a_program = os.path.join(empty, "ostrafel")
    with open(not_a_program, "w") as out:
        out.write("not a program\0\n")
    os.chmod(not_a_program, 0o755)
    preferences.program = not_a_program
    expect_error("cannot_start")
    preferences.program = ""
    os.environ["PATH"] = search_path
    bpy.ops.preferences.addon_disable(module="io_scene_x3d")
    expect_error("missing_exporter")
    bpy.ops.preferences.addon_enable(module="io_scene_x3d")


try:
    main()
except BaseException:
    import traceback
    traceback.print_exc()
    sys.exit(1)
