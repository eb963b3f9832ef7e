# What the Windows build takes in place of Debian's libraries, and how its
# programs run here (under Wine). Included from the top-level CMakeLists.txt
# when the target system is Windows.

# The cross build takes the window's Qt from the static Qt for MinGW-w64 that
# tools/build-qt-mingw.sh builds from Debian's qt6-base source; its build
# tools (moc, rcc, uic) are Debian's own of the same version.
if(CMAKE_CROSSCOMPILING AND PONDUS_BUILD_GUI)
  set(PONDUS_QT_MINGW_DIR /var/cache/pondus/qt-6.4.2-mingw-w64 CACHE PATH
      "Qt 6 for MinGW-w64, as tools/build-qt-mingw.sh builds it")
  if(NOT EXISTS ${PONDUS_QT_MINGW_DIR}/lib/cmake/Qt6/Qt6Config.cmake)
    message(FATAL_ERROR "No Qt for MinGW-w64 in ${PONDUS_QT_MINGW_DIR}: run tools/install-deps.sh "
                        "windows, or configure with -DPONDUS_BUILD_GUI=OFF for the programs without the window")
  endif()
  list(APPEND CMAKE_FIND_ROOT_PATH ${PONDUS_QT_MINGW_DIR})
  list(APPEND CMAKE_PREFIX_PATH ${PONDUS_QT_MINGW_DIR})
  set(QT_HOST_PATH /usr CACHE PATH "")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()

# Windows 7 and later: the API level the platform calls need.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
# MinGW-w64 declares localtime_r and gmtime_r (over localtime_s and gmtime_s)
# only with this.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# SQLite compiled in from the amalgamation that tools/install-deps.sh windows
# fetches and checks.
set(PONDUS_SQLITE_DIR ${PROJECT_SOURCE_DIR}/third_party/sqlite3)
if(NOT EXISTS ${PONDUS_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "The SQLite amalgamation is missing: run tools/install-deps.sh windows")
endif()
enable_language(C)
add_library(pondus_sqlite3 STATIC ${PONDUS_SQLITE_DIR}/sqlite3.c)
target_include_directories(pondus_sqlite3 SYSTEM PUBLIC ${PONDUS_SQLITE_DIR})
target_compile_definitions(pondus_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
                                                  SQLITE_DQS=0)
add_library(SQLite::SQLite3 ALIAS pondus_sqlite3)

# zlib from Debian's libz-mingw-w64-dev, linked in: the programs need no DLL of it.
set(ZLIB_USE_STATIC_LIBS ON)

# The Firebird client is loaded at run time: only its header is needed. It
# comes from Debian's firebird-dev; it is copied so that no Linux header
# folder reaches the Windows compiler.
# On Windows itself it is the one of the Firebird installation.
if(CMAKE_CROSSCOMPILING)
  find_file(PONDUS_IBASE_H ibase.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(FIREBIRD_INCLUDE_DIR ${PROJECT_BINARY_DIR}/firebird-include)
  file(COPY ${PONDUS_IBASE_H} DESTINATION ${FIREBIRD_INCLUDE_DIR})
else()
  find_path(FIREBIRD_INCLUDE_DIR ibase.h REQUIRED)
endif()

# A headers-only library of Debian's /usr/include for the cross build: its
# folder copied, for the same reason as ibase.h, behind the target name its
# own package defines. On Windows itself its own package is found.
function(pondus_host_headers alias folder header)
  string(MAKE_C_IDENTIFIER ${folder} name)
  find_path(PONDUS_${name}_DIR ${folder}/${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  set(include_dir ${PROJECT_BINARY_DIR}/${name}-include)
  file(COPY ${PONDUS_${name}_DIR}/${folder} DESTINATION ${include_dir})
  add_library(pondus_${name}_headers INTERFACE)
  target_include_directories(pondus_${name}_headers SYSTEM INTERFACE ${include_dir})
  add_library(${alias} ALIAS pondus_${name}_headers)
endfunction()

if(CMAKE_CROSSCOMPILING)
  pondus_host_headers(nlohmann_json::nlohmann_json nlohmann json.hpp)
  # CLI11, the command line's parser: Debian's libcli11-dev.
  pondus_host_headers(CLI11::CLI11 CLI CLI.hpp)
endif()

if(CMAKE_CROSSCOMPILING AND PONDUS_BUILD_TESTS)
  # GoogleTest from the sources of Debian's googletest package, built with
  # this compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # It defines the targets GTest::gtest and GTest::gtest_main.
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

  # Test programs run under Wine in a prefix of this build folder, made once.
  find_program(PONDUS_WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
  set(PONDUS_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
endif()
