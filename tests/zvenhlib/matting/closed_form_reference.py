#!/usr/bin/python3
"""Closed-form matting written independently with NumPy and SciPy, as the reference of the
matting solver's tests: the same 3x3 windows (centred on interior pixels whose window
holds a pixel to compute), epsilon 1e-7, known pixels (tri-map 0 or 255) held with weight
255, the whole image as unknowns, solved by scipy.sparse.linalg.spsolve.

    closed_form_reference.py FOLDER WIDTH HEIGHT

reads FOLDER/red.raw, green.raw, blue.raw and trimap.raw (WIDTH x HEIGHT bytes each) and
writes FOLDER/reference.raw: alpha 0..255 as float32, clamped.
"""
import sys

try:
    import numpy as np
    import scipy.sparse
    import scipy.sparse.linalg
except ImportError as missing:
    sys.exit("closed_form_reference: %s (install python3-scipy)" % missing)


def closed_form_alpha(red, green, blue, trimap):
    """Alpha 0..255 (float, clamped) of height x width uint8 planes and tri-map."""
    height, width = trimap.shape
    image = np.dstack([red, green, blue]).astype(np.float64) / 255.0
    known = (trimap == 0) | (trimap == 255)

    # Window centres: interior pixels whose 3x3 window holds a pixel to compute.
    padded = np.pad(~known, 1, mode="edge")
    touches = np.zeros((height, width), dtype=bool)
    for dy in range(3):
        for dx in range(3):
            touches |= padded[dy:dy + height, dx:dx + width]
    touches[0, :] = touches[-1, :] = False
    touches[:, 0] = touches[:, -1] = False
    ys, xs = np.nonzero(touches)
    index = np.arange(height * width).reshape(height, width)
    windows = np.stack([index[ys + dy, xs + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)], axis=1)

    samples = image.reshape(-1, 3)[windows]                      # windows x 9 x 3
    mean = samples.mean(axis=1)
    covariance = (np.einsum("nik,nil->nkl", samples, samples) / 9.0 - np.einsum("nk,nl->nkl", mean, mean)
                  + 1e-7 / 9.0 * np.eye(3))
    centred = samples - mean[:, None, :]
    affinity = (1.0 + np.einsum("nik,nkl,njl->nij", centred, np.linalg.inv(covariance), centred)) / 9.0

    rows = np.repeat(windows, 9, axis=1).ravel()
    cols = np.tile(windows, (1, 9)).ravel()
    count = height * width
    w = scipy.sparse.coo_matrix((affinity.ravel(), (rows, cols)), shape=(count, count)).tocsr()
    laplacian = scipy.sparse.diags(np.asarray(w.sum(axis=1)).ravel()) - w
    weight = 255.0 * known.ravel()
    system = (laplacian + scipy.sparse.diags(weight)).tocsc()
    x = scipy.sparse.linalg.spsolve(system, weight * trimap.ravel() / 255.0)
    return np.clip(255.0 * x, 0.0, 255.0).reshape(height, width)


def main():
    folder, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

    def plane(name):
        return np.fromfile("%s/%s.raw" % (folder, name), dtype=np.uint8).reshape(height, width)

    alpha = closed_form_alpha(plane("red"), plane("green"), plane("blue"), plane("trimap"))
    alpha.astype(np.float32).tofile("%s/reference.raw" % folder)


if __name__ == "__main__":
    main()
