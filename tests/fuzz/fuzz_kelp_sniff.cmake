target_link_libraries(${target} PRIVATE kelp_app)
