# Reads a plain PGM picture of a window's top edge and prints the clusters of
# the toolbar row: first column, last column, middle row, "picture" or
# "separator". See xd_toolbar_button in xdrive.sh.
NR == 1 { next }
!dims { w = $1; h = $2; dims = 1; next }
!maxv { maxv = $1; next }
{ for (i = 1; i <= NF; i++) p[n++] = $i }
END {
    # The background is the commonest grey of the menu bar's rows, and then
    # of the toolbar's own rows.
    bg = mode(0, 8)
    bands = 0; inband = 0
    for (y = 0; y < h; y++) {
        d = 0
        for (x = 0; x < w; x++) { v = p[y * w + x]; if (v < bg - 40 || v > bg + 40) d++ }
        if (d > 0 && d < w * 0.9) { if (!inband) { bands++; top[bands] = y; inband = 1 } bottom[bands] = y }
        else inband = 0
    }
    if (bands < 2) exit
    t = top[2]; b = bottom[2]
    bg = mode(t, b)
    for (x = 0; x < w; x++) {
        d = 0
        for (y = t; y <= b; y++) { v = p[y * w + x]; if (v < bg - 12 || v > bg + 12) d++ }
        col[x] = d
    }
    s = -1
    for (x = 0; x <= w; x++) {
        if (x < w && col[x] > 0) { if (s < 0) s = x; e = x }
        else if (s >= 0) { print s, e, int((t + b) / 2), (e - s + 1 >= 5 ? "picture" : "separator"); s = -1 }
    }
}

function mode(from, to,    k, v, best, result, count) {
    for (k = from * w; k < (to + 1) * w && k < n; k++) count[p[k]]++
    best = 0
    for (v in count) if (count[v] > best) { best = count[v]; result = v + 0 }
    return result
}
