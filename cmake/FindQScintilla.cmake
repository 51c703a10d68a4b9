# Finds QScintilla for Qt 6, which ships no CMake package of its own on Debian
# (package libqscintilla2-qt6-dev), and makes the imported target
# QScintilla::QScintilla.
#
# The header lives under the Qt 6 include folder, which Qt6Core tells us.

find_package(Qt6 REQUIRED COMPONENTS Core Widgets PrintSupport)
get_target_property(_quillora_qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)

find_path(QScintilla_INCLUDE_DIR Qsci/qsciscintilla.h
          HINTS ${_quillora_qt_includes}
          PATH_SUFFIXES qt6)
find_library(QScintilla_LIBRARY NAMES qscintilla2_qt6)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla
    REQUIRED_VARS QScintilla_LIBRARY QScintilla_INCLUDE_DIR
    REASON_FAILURE_MESSAGE "QScintilla for Qt 6 is missing: install the Debian package libqscintilla2-qt6-dev (scripts/run and scripts/test do)")

if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
    add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
    set_target_properties(QScintilla::QScintilla PROPERTIES
        IMPORTED_LOCATION "${QScintilla_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${QScintilla_INCLUDE_DIR}"
        INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL
        INTERFACE_LINK_LIBRARIES "Qt6::Widgets;Qt6::PrintSupport")
endif()
mark_as_advanced(QScintilla_INCLUDE_DIR QScintilla_LIBRARY)
