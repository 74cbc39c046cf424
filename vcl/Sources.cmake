# The sources of the vcl library, read by vcl/CMakeLists.txt and by the fuzz project.
set(VCL_SOURCES
  Classes.cpp
  ControlCanvas.cpp
  Controls.cpp
  ExtCtrls.cpp
  Forms.cpp
  Graphics.cpp
  ImgList.cpp
  Reader.cpp
  StdCtrls.cpp
  SysUtils.cpp
  WinControls.cpp)
