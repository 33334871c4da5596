target_link_libraries(${target} PRIVATE d64)
