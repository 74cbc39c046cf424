# The sources of the win library (with the headless backend), read by win/CMakeLists.txt and by the
# fuzz project.
set(WIN_SOURCES
  Font.cpp
  FontResource.cpp
  Gdi.cpp
  Icons.cpp
  MessageBox.cpp
  Region.cpp
  Resources.cpp
  Surface.cpp
  Text.cpp
  Types.cpp
  WinExec.cpp
  Window.cpp
  backend/Backend.cpp
  backend/headless/Headless.cpp)
