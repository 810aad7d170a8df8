# Sources of labels/, relative to src/.
list(APPEND SOURCES
)
