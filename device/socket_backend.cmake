# The socket backend (client of ovsim) and the backend factory both tools call.
# On Windows the client alone (over TCP), with the address of the tests' own
# device library.
add_library(overta_device_socket STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SimBridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvsimSocket.cpp)
if(WIN32)
  target_sources(overta_device_socket PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32/Win32SimSocketPath.cpp)
else()
  target_sources(overta_device_socket PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DeviceFactory.cpp)
endif()
target_include_directories(overta_device_socket PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(overta_device_socket
  PUBLIC overta_device_interface overta_sim_protocol Threads::Threads
  PRIVATE overta_warnings)
