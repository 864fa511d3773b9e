// low-level board calls
