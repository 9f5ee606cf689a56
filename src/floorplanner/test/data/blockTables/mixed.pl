BENCH pl 1.0

s1 0 0 : N
h1 4 0 : E
s2 0 4
s3 6 6 : N
h2 8 0 : FS
t1 0 10
