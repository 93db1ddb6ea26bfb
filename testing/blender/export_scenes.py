"""Builds the scenes of the Blender export tests from code and exports each
with Blender's bundled X3D exporter, as a user would from File > Export >
X3D Extensible 3D (.x3d): the good case and each trap that users meet.

usage: blender -b --factory-startup --python export_scenes.py -- OUT_DIR [SCENE...]

Writes OUT_DIR/SCENE.x3d for every scene (all of them by default), and
OUT_DIR/SCENE.world with the world positions that Blender reports for its
points. One Blender process makes them all.

Blender's axes become X3D's as the exporter's defaults ("Z Forward", "Y Up")
turn them: X3D (x, y, z) = Blender (-x, z, y). Ostrafel changes the sign of
x, so POV-Ray's x is Blender's x, POV-Ray's y Blender's z and POV-Ray's z
Blender's y.
"""

import math
import os
import sys

import bpy


def fresh_scene(keep_startup):
    """Blender's startup scene; without its Cube, Light and Camera unless
    `keep_startup`."""
    bpy.ops.wm.read_homefile(use_factory_startup=True)
    if not keep_startup:
        for obj in list(bpy.data.objects):
            bpy.data.objects.remove(obj)
        return
    for obj in bpy.context.view_layer.objects:
        obj.select_set(False)


def point_mesh():
    """One low-poly sphere of radius 1 that the points share, as objects
    made with Alt+D (Duplicate Linked) do; the object's scale sizes it."""
    bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=1, radius=1.0)
    template = bpy.context.active_object
    mesh = template.data
    bpy.data.objects.remove(template)
    return mesh


def profile(count, side=1.0, depth=True):
    """`count` points of a vase's profile in Blender's coordinates: x > 0
    (x < 0 with side -1), rising in z, and winding in y unless `depth` is
    off (a profile drawn in the front view, where y is 0)."""
    points = []
    for i in range(count):
        t = i / (count - 1) if count > 1 else 0.0
        x = 0.5 + 0.45 * math.sin(math.pi * t * 1.5) + 0.25 * t
        y = 0.35 * math.sin(1.5 * math.pi * t) if depth else 0.0
        z = 2.4 * t
        points.append((side * x, y, z))
    return points


def add_points(positions, radius=0.12, names="pointData_%03d", mesh=None):
    """One object per position, named in order, its radius as its scale, in
    the active collection; selected, as the user selects them to export."""
    mesh = mesh or point_mesh()
    objects = []
    for i, position in enumerate(positions):
        obj = bpy.data.objects.new(names % (i + 1), mesh)
        bpy.context.collection.objects.link(obj)
        obj.location = position
        obj.scale = (radius, radius, radius)
        obj.select_set(True)
        objects.append(obj)
    return objects


def select_only(objects):
    for obj in bpy.context.view_layer.objects:
        obj.select_set(obj in objects)
    bpy.context.view_layer.objects.active = objects[0] if objects else None


def export(path, use_selection=True, use_hierarchy=True, use_compress=False):
    bpy.ops.export_scene.x3d(filepath=path, check_existing=False, use_selection=use_selection,
                             use_hierarchy=use_hierarchy, use_compress=use_compress)
    write_world_positions(path, use_selection)


def write_world_positions(path, use_selection):
    """SCENE.world beside SCENE.x3d: for each exported object whose name
    begins with pointData, in the order of the names, the name, its world position as
    Blender reports it in POV-Ray's axes (Blender's x, z, y) and the length
    of its x axis in the world, as `ostrafel --world` is to give them."""
    bpy.context.view_layer.update()
    lines = []
    for obj in sorted(bpy.context.scene.objects, key=lambda o: o.name):
        # The exporter writes the visible objects only (and with Selection
        # Only the selected ones).
        if not obj.name.startswith("pointData") or not obj.visible_get() or (use_selection and not obj.select_get()):
            continue
        m = obj.matrix_world
        x, y, z = m.translation
        radius = m.to_3x3().col[0].length
        lines.append("%s %.6f %.6f %.6f %.6f\n" % (obj.name, x, z, y, radius))
    with open(os.path.splitext(path)[0] + ".world", "w") as out:
        out.writelines(lines)


# Each scene: (name, what the user did), built and exported by its function.
SCENES = []


def scene(description):
    def register(build):
        SCENES.append((build.__name__, description, build))
        return build
    return register


@scene("8 points named pointData_001..., unparented, profile on +X, radius as X scale, "
       "exported with Selection Only beside the startup Cube, Light and Camera")
def good(path):
    fresh_scene(keep_startup=True)
    points = add_points(profile(8))
    select_only(points)
    export(path)


@scene("the good scene exported without Selection Only: the startup Cube, Light and Camera go in")
def startup_objects(path):
    fresh_scene(keep_startup=True)
    add_points(profile(8))
    export(path, use_selection=False)


@scene("the profile modelled on Blender's -X side")
def negative_x(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(8, side=-1.0)))
    export(path)


@scene("the points parented to an Empty that is moved, turned and scaled; points and Empty exported")
def parented_empty(path):
    fresh_scene(keep_startup=True)
    empty = bpy.data.objects.new("Empty", None)
    bpy.context.collection.objects.link(empty)
    empty.location = (1.0, -0.5, 0.3)
    empty.rotation_euler = (0.0, 0.0, math.radians(30.0))
    empty.scale = (1.5, 1.5, 1.5)
    points = add_points(profile(8))
    bpy.context.view_layer.update()
    for obj in points:
        world = obj.matrix_world.copy()
        obj.parent = empty
        obj.matrix_world = world  # Ctrl+P > Object keeps each point in place
    select_only([empty] + points)
    export(path)


@scene("the points parented to the first point (Ctrl+P with pointData_001 active), "
       "which is moved; only the points exported")
def parented_point(path):
    fresh_scene(keep_startup=True)
    points = add_points(profile(8))
    bpy.context.view_layer.update()
    first = points[0]
    for obj in points[1:]:
        world = obj.matrix_world.copy()
        obj.parent = first
        obj.matrix_world = world
    select_only(points)
    export(path)


@scene("the points parented to an Empty, but only the points exported (Selection Only): "
       "the exporter writes them where they are in the scene")
def parented_unexported(path):
    fresh_scene(keep_startup=True)
    empty = bpy.data.objects.new("Empty", None)
    bpy.context.collection.objects.link(empty)
    empty.location = (1.0, -0.5, 0.3)
    empty.rotation_euler = (0.0, 0.0, math.radians(30.0))
    points = add_points(profile(8))
    bpy.context.view_layer.update()
    for obj in points:
        world = obj.matrix_world.copy()
        obj.parent = empty
        obj.matrix_world = world
    select_only(points)
    export(path)


@scene("Object > Apply > Scale on the points: every X scale, and so every radius, is 1")
def apply_scale(path):
    fresh_scene(keep_startup=True)
    points = add_points(profile(8))
    select_only(points)
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True, isolate_users=True)
    export(path)


def points_and_shift_d_copy():
    """6 points of a 7-point profile, and a copy of pointData_005 made with
    Shift+D (named pointData_005.001), moved to the profile's missing sixth
    place: the points and the copy."""
    fresh_scene(keep_startup=True)
    positions = profile(7)
    points = add_points(positions[:5] + positions[6:])
    select_only([points[4]])
    bpy.ops.object.duplicate()  # Shift+D
    copy = bpy.context.active_object
    copy.location = positions[5]
    return points, copy


@scene("6 points, then a seventh made with Shift+D from pointData_005 (named pointData_005.001) "
       "and moved between pointData_005 and pointData_006")
def shift_d_copy(path):
    points, copy = points_and_shift_d_copy()
    select_only(points + [copy])
    export(path)


@scene("the Shift+D copy of shift_d_copy, then pointData_006 moved with M into the Scene "
       "Collection, which puts it last")
def shift_d_moved(path):
    points, copy = points_and_shift_d_copy()
    select_only([points[5]])
    bpy.ops.object.move_to_collection(collection_index=0)  # M > Scene Collection
    select_only(points + [copy])
    export(path)


@scene("the profile drawn in the front view: every point at y = 0")
def front_view(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(8, depth=False)))
    export(path)


@scene("the good scene exported with Hierarchy off")
def hierarchy_off(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(8)))
    export(path, use_hierarchy=False)


@scene("the good scene exported with Compress on: gzip under the name .x3d")
def compress(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(8)))
    export(path, use_compress=True)


@scene("the points mirrored along X (Ctrl+M X, scale -1 on X)")
def mirrored(path):
    fresh_scene(keep_startup=True)
    points = add_points(profile(8))
    for obj in points:
        obj.scale.x = -obj.scale.x
    select_only(points)
    export(path)


@scene("a single point")
def one_point(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(1)))
    export(path)


@scene("a profile of 2 points")
def two_points(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(2)))
    export(path)


@scene("a profile of 3 points")
def three_points(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(3)))
    export(path)


@scene("8 points left with Blender's names (Icosphere, Icosphere.001, ...)")
def no_names(path):
    fresh_scene(keep_startup=True)
    points = add_points(profile(8), names="Icosphere.%03d")
    points[0].name = "Icosphere"
    select_only(points)
    export(path)


@scene("the vase modelled 2.4 cm tall in metres, its points of radius 0.4 mm")
def small_vase(path):
    fresh_scene(keep_startup=True)
    positions = [(x * 0.01, y * 0.01, z * 0.01) for x, y, z in profile(8)]
    select_only(add_points(positions, radius=0.0004))
    export(path)


@scene("the good profile with points of radius 0.4 mm")
def tiny_radius(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(8), radius=0.0004))
    export(path)


@scene("two curves of 6 points in one file: pointData_a_001... and pointData_b_001...")
def two_curves(path):
    fresh_scene(keep_startup=True)
    first = add_points(profile(6), names="pointData_a_%03d")
    second = add_points([(x + 2.0, y, z) for x, y, z in profile(6)], names="pointData_b_%03d")
    select_only(first + second)
    export(path)


@scene("12 points, pointData_005 hidden (H) and pointData_009 disabled in viewports; "
       "exported without Selection Only, the startup objects deleted")
def hidden_points(path):
    fresh_scene(keep_startup=False)
    points = add_points(profile(12))
    points[4].hide_set(True)
    points[8].hide_viewport = True
    export(path, use_selection=False)


@scene("a sphere pointData_001 instanced on the 12 vertices of a mesh (Instancing: Vertices)")
def instanced_vertices(path):
    fresh_scene(keep_startup=False)
    mesh = bpy.data.meshes.new("Profile")
    mesh.from_pydata(profile(12), [], [])
    emitter = bpy.data.objects.new("Profile", mesh)
    bpy.context.collection.objects.link(emitter)
    emitter.instance_type = 'VERTS'
    sphere = add_points([(0.0, 0.0, 0.0)])[0]
    sphere.parent = emitter
    export(path, use_selection=False)


@scene("the profile as one mesh pointData_001 of 12 vertices and their edges, as a curve "
       "converted to a mesh gives")
def converted_curve(path):
    fresh_scene(keep_startup=False)
    positions = profile(12)
    mesh = bpy.data.meshes.new("pointData_001")
    mesh.from_pydata(positions, [(i, i + 1) for i in range(len(positions) - 1)], [])
    obj = bpy.data.objects.new("pointData_001", mesh)
    bpy.context.collection.objects.link(obj)
    export(path, use_selection=False)


@scene("one sphere pointData_001 with an Array modifier of 12 copies")
def array_modifier(path):
    fresh_scene(keep_startup=False)
    obj = add_points([(0.5, 0.0, 0.0)])[0]
    array = obj.modifiers.new("Array", 'ARRAY')
    array.count = 12
    array.relative_offset_displace = (0.0, 0.0, 2.0)
    export(path, use_selection=False)


def empties(positions, size=None):
    """One Empty per position, named pointData_001..., its radius as its
    scale, or with `size` as its Size (scale 1)."""
    objects = []
    for i, position in enumerate(positions):
        obj = bpy.data.objects.new("pointData_%03d" % (i + 1), None)
        bpy.context.collection.objects.link(obj)
        obj.location = position
        if size is None:
            obj.scale = (0.12, 0.12, 0.12)
        else:
            obj.empty_display_size = size
        objects.append(obj)
    return objects


@scene("8 Empties named pointData_001..., exported with Hierarchy off")
def empties_hierarchy_off(path):
    fresh_scene(keep_startup=False)
    empties(profile(8))
    export(path, use_selection=False, use_hierarchy=False)


@scene("8 Empties named pointData_001..., sized with their Size, their scale left 1")
def empties_size(path):
    fresh_scene(keep_startup=False)
    empties(profile(8), size=0.12)
    export(path, use_selection=False)


@scene("the good scene exported with H3D Extensions on: Blender raises an error, the file stays empty")
def h3d_extensions(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(8)))
    try:
        bpy.ops.export_scene.x3d(filepath=path, check_existing=False, use_selection=True, use_h3d=True)
    except RuntimeError as error:
        print("Blender's export failed, as it does for every user: %s" % str(error).splitlines()[0])


@scene("the startup Cube renamed W\u00fcrfel, points named pointData_\u00e4_001..., "
       "pointData_\u00e4_004 moved to -X; exported without Selection Only")
def utf8_names(path):
    fresh_scene(keep_startup=True)
    bpy.data.objects["Cube"].name = "W\u00fcrfel"
    positions = profile(8)
    x, y, z = positions[3]
    positions[3] = (-x, y, z)
    add_points(positions, names="pointData_\u00e4_%03d")
    export(path, use_selection=False)


@scene("pointData_001...004 in the Collection, pointData_005...008 in a child collection of it")
def child_collection(path):
    fresh_scene(keep_startup=False)
    child = bpy.data.collections.new("Child")
    bpy.context.collection.children.link(child)
    points = add_points(profile(8))
    for obj in points[4:]:
        bpy.context.collection.objects.unlink(obj)
        child.objects.link(obj)
    export(path, use_selection=False)


def parent_keeping_transform(children, parent):
    """Ctrl+P > Object with `parent` active: each child keeps its place,
    as Blender keeps it, through the parent inverse matrix."""
    bpy.context.view_layer.update()
    for obj in children:
        obj.parent = parent
        obj.matrix_parent_inverse = parent.matrix_world.inverted()


@scene("an Empty scaled (1, 1.3, 0.8) and turned; a second Empty, turned, parented to it "
       "(Ctrl+P), and the points parented to the second; Empties and points exported")
def uneven_parent(path):
    fresh_scene(keep_startup=True)
    empty = bpy.data.objects.new("Empty", None)
    bpy.context.collection.objects.link(empty)
    empty.location = (0.5, -0.3, 0.2)
    empty.rotation_euler = (math.radians(20.0), 0.0, math.radians(35.0))
    empty.scale = (1.0, 1.3, 0.8)
    turned = bpy.data.objects.new("Turned", None)
    bpy.context.collection.objects.link(turned)
    turned.location = (0.2, 0.1, 0.4)
    turned.rotation_euler = (0.0, math.radians(30.0), math.radians(50.0))
    parent_keeping_transform([turned], empty)
    points = add_points(profile(8))
    parent_keeping_transform(points, turned)
    select_only([empty, turned] + points)
    export(path)


@scene("the points parented (Ctrl+P) to an Empty at the origin, then the Empty mirrored "
       "along X (scale -1 on X); points and Empty exported")
def mirrored_parent(path):
    fresh_scene(keep_startup=True)
    empty = bpy.data.objects.new("Empty", None)
    bpy.context.collection.objects.link(empty)
    points = add_points(profile(8))
    parent_keeping_transform(points, empty)
    empty.scale = (-1.0, 1.0, 1.0)
    select_only([empty] + points)
    export(path)


@scene("12 points; pointData_003 in a child collection hidden in the view layer (the eye), "
       "pointData_005 in one excluded from it (the checkbox), pointData_007 in one disabled in "
       "viewports (the screen icon), pointData_009 in one made unselectable (the arrow); Alt+H "
       "tried, every point selected with A and exported with Selection Only")
def hidden_collections(path):
    fresh_scene(keep_startup=False)
    points = add_points(profile(12))
    top = bpy.context.collection
    layers = bpy.context.view_layer.layer_collection.children[top.name]
    for index, name in ((2, "Hidden"), (4, "Excluded"), (6, "Disabled"), (8, "Unselectable")):
        child = bpy.data.collections.new(name)
        top.children.link(child)
        top.objects.unlink(points[index])
        child.objects.link(points[index])
    layers.children["Hidden"].hide_viewport = True
    layers.children["Excluded"].exclude = True
    bpy.data.collections["Disabled"].hide_viewport = True
    bpy.data.collections["Unselectable"].hide_select = True
    with view3d_context():
        print("Alt+H on the points of hidden collections: %s" % bpy.ops.object.hide_view_clear())
        bpy.ops.object.select_all(action='SELECT')
    export(path)


def view3d_context():
    """The context of the startup layout's 3D Viewport, for operators that
    Blender runs only there (as with the mouse over it)."""
    screen = bpy.data.screens["Layout"]
    area = next(a for a in screen.areas if a.type == 'VIEW_3D')
    region = next(r for r in area.regions if r.type == 'WINDOW')
    return bpy.context.temp_override(screen=screen, area=area, region=region)


@scene("the 8 points in a collection Points excluded from the view layer, and Add > "
       "Collection Instance > Points; exported without Selection Only")
def collection_instance(path):
    fresh_scene(keep_startup=False)
    points_collection = bpy.data.collections.new("Points")
    bpy.context.scene.collection.children.link(points_collection)
    top = bpy.context.collection
    for obj in add_points(profile(8)):
        top.objects.unlink(obj)
        points_collection.objects.link(obj)
    bpy.context.view_layer.layer_collection.children["Points"].exclude = True
    with view3d_context():
        bpy.ops.object.collection_instance_add(collection="Points")
    export(path, use_selection=False)


@scene("8 points added at the 3D cursor (the origin), scaled in Object Mode, then each moved "
       "into its place in Edit Mode: every origin stays at (0, 0, 0)")
def edit_mode_moved(path):
    fresh_scene(keep_startup=True)
    shared = point_mesh()
    points = []
    for i, (x, y, z) in enumerate(profile(8)):
        mesh = shared.copy()
        # Edit Mode moves the vertices in the object's own (scaled) axes.
        for vertex in mesh.vertices:
            vertex.co = (vertex.co.x + x / 0.12, vertex.co.y + y / 0.12, vertex.co.z + z / 0.12)
        obj = bpy.data.objects.new("pointData_%03d" % (i + 1), mesh)
        bpy.context.collection.objects.link(obj)
        obj.scale = (0.12, 0.12, 0.12)
        points.append(obj)
    select_only(points)
    export(path)


@scene("the good scene, a vase 2.4 m tall, its points of radius 4 cm, exported with the "
       "exporter's Scale at 0.01")
def export_scale(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(8), radius=0.04))
    bpy.ops.export_scene.x3d(filepath=path, check_existing=False, use_selection=True, global_scale=0.01)


@scene("the good scene's export cut short, as a full disk or a stopped export leaves it: "
       "its first 4096 bytes")
def cut_short(path):
    fresh_scene(keep_startup=True)
    select_only(add_points(profile(8)))
    export(path)
    os.remove(os.path.splitext(path)[0] + ".world")
    with open(path, "r+b") as out:
        out.truncate(4096)


def main():
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not args:
        print(__doc__)
        sys.exit(2)
    out_dir, wanted = args[0], args[1:]
    known = [name for name, _, _ in SCENES]
    unknown = [name for name in wanted if name not in known]
    if unknown:
        print("unknown scenes: %s; the scenes: %s" % (" ".join(unknown), " ".join(known)))
        sys.exit(2)
    bpy.ops.preferences.addon_enable(module="io_scene_x3d")
    os.makedirs(out_dir, exist_ok=True)
    for name, description, build in SCENES:
        if wanted and name not in wanted:
            continue
        build(os.path.join(out_dir, name + ".x3d"))
        print("exported %s: %s" % (name, description))


# Imported (by addon_exports.py) for its scenes alone.
if __name__ == "__main__":
    try:
        main()
    except SystemExit:
        raise
    except BaseException:
        import traceback
        traceback.print_exc()
        sys.exit(1)
