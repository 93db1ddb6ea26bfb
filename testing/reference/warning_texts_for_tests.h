// Warning texts that several tests expect word for word.
#ifndef OSTRAFEL_TESTING_REFERENCE_WARNING_TEXTS_FOR_TESTS_H_
#define OSTRAFEL_TESTING_REFERENCE_WARNING_TEXTS_FOR_TESTS_H_

namespace ostrafel {

// The warning about a file without a single Transform line.
inline constexpr char16_t kNoTransformWarning[] =
    u"no point data: the file holds no Transform at all (no Transform DEF= line), as Blender "
    u"writes Empties with \"Hierarchy\" off: export with \"Hierarchy\" on; the include holds "
    u"only its header";

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_REFERENCE_WARNING_TEXTS_FOR_TESTS_H_
