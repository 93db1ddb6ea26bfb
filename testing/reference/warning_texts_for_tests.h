// Warning texts that several tests expect word for word.
#ifndef OSTRAFEL_TESTING_REFERENCE_WARNING_TEXTS_FOR_TESTS_H_
#define OSTRAFEL_TESTING_REFERENCE_WARNING_TEXTS_FOR_TESTS_H_

namespace ostrafel {

// The warning about a file without a single Transform line.
inline constexpr char16_t kNoTransformWarning[] =
    u"no point data: no Transform is named pointData... (0 Transform DEF= lines seen, 0 of them "
    u"mesh transforms (ifs, skipped)); name the objects of the curve pointData_001, "
    u"pointData_002, ...; the include holds only its header";

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_REFERENCE_WARNING_TEXTS_FOR_TESTS_H_
