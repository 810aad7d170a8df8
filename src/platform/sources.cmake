# Sources of platform/, relative to src/.
target_sources(penroster_platform PRIVATE
)
