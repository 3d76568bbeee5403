# The socket backend (client of ovsim) and the backend factory both tools call.
add_library(overta_device_socket STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SimBridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceFactory.cpp)
target_include_directories(overta_device_socket PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(overta_device_socket
  PUBLIC overta_device_interface overta_sim_protocol Threads::Threads
  PRIVATE overta_warnings)
