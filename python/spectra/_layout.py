"""Layout arithmetic: how the lines of an array along one axis map onto the library's batched
calls, and numpy.fft's cropping and padding to n."""

from __future__ import annotations

import numpy as np

from ._checks import C128

SAMPLE_BYTES = 16
# The library turns this many lines at once with one angle's cosine and sine: a batch split
# over threads is cut at multiples of it, and a run of fewer lines fills no group.
LINE_GROUP = 16


def batch_layout(shape: tuple, strides: tuple, axis: int, item: int = SAMPLE_BYTES
                 ) -> tuple[int, int, int, list[int]]:
    """The lines along axis of an array of this shape and these strides (in bytes) as the
    batched calls take them: (stride, dist, count, offsets), in elements of item bytes. Each
    offset starts one call of count lines, line i's sample k at offset + i * dist + k * stride.
    The other axes are merged where their strides chain (the rows of a C-ordered block are one
    run of lines). The batch is the run of the nearest lines (the smallest dist) among those of
    LINE_GROUP lines or more, whose groups then read neighbouring samples together; with no
    such run, the longest. The rest are one call each."""
    stride = strides[axis] // item
    others = sorted(
        ((strides[d] // item, shape[d]) for d in range(len(shape))
         if d != axis and shape[d] > 1),
        reverse=True,
    )
    merged: list[tuple[int, int]] = []
    for step, size in others:
        if merged and merged[-1][0] == step * size:
            merged[-1] = (step, merged[-1][1] * size)
        else:
            merged.append((step, size))
    if not merged:
        return stride, 0, 1, [0]
    long_runs = [i for i in range(len(merged)) if merged[i][1] >= LINE_GROUP]
    if long_runs:
        batch = min(long_runs, key=lambda i: abs(merged[i][0]))
    else:
        batch = max(range(len(merged)), key=lambda i: merged[i][1])
    dist, count = merged.pop(batch)
    offsets = [0]
    for step, size in merged:
        offsets = [offset + k * step for offset in offsets for k in range(size)]
    return stride, dist, count, offsets


def same_layout(a: np.ndarray, b: np.ndarray) -> bool:
    """Whether a and b index their samples alike (strides equal where a length is above 1)."""
    return all(s == t or m <= 1 for s, t, m in zip(a.strides, b.strides, a.shape))


def along(axis: int, ndim: int, index) -> tuple:
    """An index that takes index along axis and everything along the others."""
    return tuple(index if d == axis else slice(None) for d in range(ndim))


def resized(a: np.ndarray, n: int, axis: int) -> np.ndarray:
    """a cropped (a view) or padded with zeros (a new complex128 array) to n along axis, as
    numpy.fft's n does."""
    have = a.shape[axis]
    if n == have:
        return a
    if n < have:
        return a[along(axis, a.ndim, slice(0, n))]
    shape = list(a.shape)
    shape[axis] = n
    padded = np.zeros(shape, C128)
    padded[along(axis, a.ndim, slice(0, have))] = a
    return padded
