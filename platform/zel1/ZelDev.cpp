// marking-board interface
