// contour operations
