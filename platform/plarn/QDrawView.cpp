// drawing-view base
