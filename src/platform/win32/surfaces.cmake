# Drawing, windows and dialogs of the Windows seam.
target_link_libraries(lumendrift_platform PUBLIC gdi32 user32)
