# The sources of the formats library, read by formats/CMakeLists.txt and by the fuzz project.
set(FORMATS_SOURCES Dib.cpp ImageListStream.cpp FormStream.cpp TextForm.cpp FileForms.cpp)
