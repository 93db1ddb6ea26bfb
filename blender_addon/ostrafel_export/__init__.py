"""File > Export > POV-Ray points (.inc): exports the scene with Blender's
own X3D exporter, converts the export with the ostrafel program and shows
its summary, notes, warnings and failures as Blender's reports."""

bl_info = {
    "name": "Ostrafel: POV-Ray points",
    "author": "Ostrafel maintainers",
    "version": (0, 7, 0),
    "blender": (3, 4, 0),
    "location": "File > Export > POV-Ray points (.inc)",
    "description": "Writes the points of a scene as a POV-Ray include through Blender's X3D exporter and Ostrafel",
    "category": "Import-Export",
}

import os
import tempfile

import bpy
from bpy.props import BoolProperty, EnumProperty, StringProperty
from bpy_extras.io_utils import ExportHelper

from . import conversion

# The exporter's options that the points need: Hierarchy on (else the
# points' Transforms are missing), no H3D extensions (Blender 3.4.1 fails
# with them), no compression, and the axes and scale at their defaults,
# which the include's axes assume. Only those the installed exporter has are
# passed.
X3D_OPTIONS = {
    "use_hierarchy": True,
    "use_h3d": False,
    "use_compress": False,
    "use_triangulate": False,
    "use_normals": False,
    "name_decorations": True,
    "global_scale": 1.0,
    "axis_forward": "Z",
    "axis_up": "Y",
}

MISSING_EXPORTER = (
    "Blender's X3D exporter (export_scene.x3d) is not enabled: in Blender 4.2 and later install and "
    "enable the extension \"Web3D X3D/VRML2 format\" (Edit > Preferences > Get Extensions); in earlier "
    "versions enable the add-on \"Import-Export: Web3D X3D/VRML2 format\" (Edit > Preferences > Add-ons)")


def addon_preferences(context):
    addon = context.preferences.addons.get(__package__)
    return addon.preferences if addon else None


def find_program(context):
    preferences = addon_preferences(context)
    chosen = bpy.path.abspath(preferences.program) if preferences and preferences.program else ""
    return conversion.find_program(chosen, os.path.dirname(os.path.abspath(__file__)),
                                   os.environ.get("PATH", ""))


def export_x3d(path, use_selection, use_mesh_modifiers):
    """Blender's X3D export of the scene into `path`."""
    exporter = bpy.ops.export_scene.x3d
    try:
        known = exporter.get_rna_type().properties.keys()
    except KeyError:
        raise conversion.ConversionError(MISSING_EXPORTER)
    options = dict(X3D_OPTIONS, check_existing=False, use_selection=use_selection,
                   use_mesh_modifiers=use_mesh_modifiers)
    options = {name: value for name, value in options.items() if name in known}
    try:
        result = exporter(filepath=path, **options)
    except RuntimeError as error:
        raise conversion.ConversionError("Blender's X3D export failed: %s" % str(error).strip())
    if "FINISHED" not in result or not os.path.isfile(path):
        raise conversion.ConversionError("Blender's X3D export wrote no file")


class OstrafelPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    program: StringProperty(
        name="Ostrafel program",
        description="The ostrafel program (or its folder); when empty, the one beside the add-on, "
                    "else the one on PATH",
        subtype='FILE_PATH',
    )

    def draw(self, context):
        self.layout.prop(self, "program")
        try:
            self.layout.label(text="Uses %s" % find_program(context), icon='CHECKMARK')
        except conversion.ConversionError as error:
            self.layout.label(text=str(error), icon='ERROR')


class ExportPovrayPoints(bpy.types.Operator, ExportHelper):
    """Write the points of the scene as a POV-Ray include, through Blender's X3D exporter and Ostrafel"""
    bl_idname = "export_scene.ostrafel_points"
    bl_label = "Export POV-Ray points"
    bl_options = {'PRESET'}

    filename_ext = ".inc"
    filter_glob: StringProperty(default="*.inc", options={'HIDDEN'})

    use_selection: BoolProperty(
        name="Selection Only",
        description="Export the selected objects only: select the points of one curve",
        default=True,
    )
    use_mesh_modifiers: BoolProperty(
        name="Apply Modifiers",
        description="Export each object with its modifiers applied",
        default=True,
    )
    povray: EnumProperty(
        name="POV-Ray",
        description="The POV-Ray that is to load the include",
        items=(
            ('3.7', "3.7", "An include that POV-Ray 3.7 loads, and 3.8 too (--povray 3.7)"),
            ('3.8', "3.8", "The point array as POV-Ray 3.8 declares it, array mixed (--povray 3.8)"),
        ),
        default='3.7',
    )
    use_world: BoolProperty(
        name="World Positions",
        description="Each point where it lies in the scene, its parents applied (--world); "
                    "otherwise its values relative to its parent",
        default=False,
    )
    keep_x3d: BoolProperty(
        name="Keep X3D File",
        description="Keep Blender's X3D export beside the include, under the same name with the ending .x3d",
        default=False,
    )

    def execute(self, context):
        try:
            return self.convert(context)
        except conversion.ConversionError as error:
            self.report({'ERROR'}, str(error))
            return {'CANCELLED'}

    def convert(self, context):
        include = bpy.path.ensure_ext(bpy.path.abspath(self.filepath), self.filename_ext)
        name = os.path.splitext(os.path.basename(include))[0]
        if not name:
            raise conversion.ConversionError("choose a name for the include file")
        program = find_program(context)
        with tempfile.TemporaryDirectory(prefix="ostrafel-") as folder:
            x3d = os.path.join(folder, name + ".x3d")
            export_x3d(x3d, self.use_selection, self.use_mesh_modifiers)
            outcome = conversion.run(conversion.command(program, name + ".x3d", self.povray, self.use_world),
                                     folder)
            written = os.path.join(folder, name + ".inc")
            if outcome.converted() and not os.path.isfile(written):
                raise conversion.ConversionError("%s wrote no include in %s" % (program, folder))
            if outcome.converted():
                conversion.place_file(written, include)
            if self.keep_x3d:
                conversion.place_file(x3d, os.path.splitext(include)[0] + ".x3d")
        if outcome.summary:
            self.report({'INFO'}, outcome.summary)
        for level, line in outcome.messages:
            if level != 'ERROR':
                self.report({level}, line)
        for line in outcome.failures():
            self.report({'ERROR'}, line)
        return {'FINISHED'} if outcome.converted() else {'CANCELLED'}

    def draw(self, context):
        layout = self.layout
        layout.use_property_split = True
        layout.use_property_decorate = False
        for name in ("use_selection", "use_mesh_modifiers", "povray", "use_world", "keep_x3d"):
            layout.prop(self, name)


def menu_entry(self, context):
    self.layout.operator(ExportPovrayPoints.bl_idname, text="POV-Ray points (.inc)")


CLASSES = (OstrafelPreferences, ExportPovrayPoints)


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.TOPBAR_MT_file_export.append(menu_entry)


def unregister():
    bpy.types.TOPBAR_MT_file_export.remove(menu_entry)
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)
