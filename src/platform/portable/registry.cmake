# The portable registry keeps its keys and values in an SQLite database.
find_package(SQLite3 REQUIRED)
target_link_libraries(lumendrift_platform PUBLIC SQLite::SQLite3)
