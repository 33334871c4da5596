target_link_libraries(${target} PRIVATE common_picture)
