"""Opens the add-on's export dialog in Blender for the README's picture.

usage: blender -b --factory-startup --python dialog_picture.py -- build ADDON_ZIP FOLDER
       blender --factory-startup FOLDER/vase.blend --python dialog_picture.py -- open

build: installs the add-on from its zip and saves the scene parented_empty of
export_scenes.py as FOLDER/vase.blend, its points selected. open: enables
the add-on and opens File > Export > POV-Ray points (.inc) in the whole
window; prints "== dialog open" when it is up. dialog_picture.sh runs both
and takes the picture.
"""

import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_scenes  # noqa: E402


def build(addon_zip, folder):
    bpy.ops.preferences.addon_install(filepath=addon_zip, overwrite=True)
    export_scenes.export = lambda *args, **options: None
    export_scenes.parented_empty(os.path.join(folder, "vase.x3d"))
    bpy.ops.wm.save_as_mainfile(filepath=os.path.join(folder, "vase.blend"))


def open_dialog():
    window = bpy.context.window_manager.windows[0]
    area = max(window.screen.areas, key=lambda a: a.width * a.height)
    region = [r for r in area.regions if r.type == 'WINDOW'][0]
    with bpy.context.temp_override(window=window, area=area, region=region):
        bpy.ops.export_scene.ostrafel_points('INVOKE_DEFAULT')
    print("== dialog open", flush=True)


def main():
    args = sys.argv[sys.argv.index("--") + 1:]
    if args[0] == "build":
        build(*args[1:])
        return
    bpy.ops.preferences.addon_enable(module="ostrafel_export")
    bpy.context.preferences.view.filebrowser_display_type = 'SCREEN'
    bpy.app.timers.register(open_dialog, first_interval=1.0)


main()
