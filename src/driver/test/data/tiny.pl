BENCH pl 1.0

p1 -2 0 : N /FIXED
p2 61 0 : N /FIXED
p3 -2 47 : N /FIXED
p4 61 47 : N /FIXED
a0 0 0 : N
a1 0 0 : N
a2 0 0 : N
a3 0 0 : N
a4 0 0 : N
a5 0 0 : N
a6 0 0 : N
a7 0 0 : N
a8 0 0 : N
a9 0 0 : N
a10 0 0 : N
a11 0 0 : N
a12 0 0 : N
a13 0 0 : N
a14 0 0 : N
a15 0 0 : N
a16 0 0 : N
a17 0 0 : N
a18 0 0 : N
a19 0 0 : N
a20 0 0 : N
a21 0 0 : N
a22 0 0 : N
a23 0 0 : N
a24 0 0 : N
a25 0 0 : N
a26 0 0 : N
a27 0 0 : N
a28 0 0 : N
a29 0 0 : N
a30 0 0 : N
a31 0 0 : N
a32 0 0 : N
a33 0 0 : N
a34 0 0 : N
a35 0 0 : N
