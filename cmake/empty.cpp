// Placeholder translation unit for libraries that hold headers only.
