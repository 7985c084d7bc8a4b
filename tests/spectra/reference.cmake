# spectra_reference: the step-by-step references (reference.cpp, and reference_mixed.cpp for
# the plans of other lengths), a static library that rounds
# as the library does; the yardstick of the differential tests and the straightforward form in
# the benchmarks. Included by the tests and by the benchmarks, whichever comes first.
include_guard(GLOBAL)
add_library(spectra_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/reference.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/reference.h
                                     ${CMAKE_CURRENT_LIST_DIR}/reference_mixed.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/reference_mixed.h)
# The library's header for the sample record alone; the library itself is not linked.
target_include_directories(spectra_reference PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                           $<TARGET_PROPERTY:spectra,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(spectra_reference PRIVATE spectra_rounding)
