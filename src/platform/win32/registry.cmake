# The registry and message boxes of the Windows seam.
target_link_libraries(lumendrift_platform PUBLIC advapi32 user32)
