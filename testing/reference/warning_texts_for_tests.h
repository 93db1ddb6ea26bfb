// Warning and note texts that several tests expect word for word.
#ifndef OSTRAFEL_TESTING_REFERENCE_WARNING_TEXTS_FOR_TESTS_H_
#define OSTRAFEL_TESTING_REFERENCE_WARNING_TEXTS_FOR_TESTS_H_

namespace ostrafel {

// The warning about a file without a single Transform line.
inline constexpr char16_t kNoTransformWarning[] =
    u"no point data: the file holds no Transform at all (no Transform DEF= line), as Blender "
    u"writes Empties with \"Hierarchy\" off: export with \"Hierarchy\" on; the include holds "
    u"only its header";

// The notes of a file read as XML, and of world positions where a point
// has a parent.
inline constexpr char16_t kReadAsXmlNote[] =
    u"the Transforms are not written as Blender's exporter writes them (the Transform line, then "
    u"one attribute a line), so the file was read as XML: each Transform's translation and scale "
    u"wherever they stand";
inline constexpr char16_t kWorldPositionsNote[] =
    u"the positions and radii are those in the world: each point's parent Transforms (translation, "
    u"rotation, scale, center, scaleOrientation) applied (--world)";

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_REFERENCE_WARNING_TEXTS_FOR_TESTS_H_
