# ov_glob_lib(<name> <folder> <deps...>): a static library of every .cpp in <folder> (except
# main.cpp), or an interface target while the folder holds no code yet.
function(ov_glob_lib name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    file(GLOB hdrs CONFIGURE_DEPENDS ${dir}/*.h)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
