// The scene layer's first file; it goes when the painter lands.
