# Sources of memo/, relative to src/.
list(APPEND SOURCES
)
