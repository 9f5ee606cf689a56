BENCH pl 1.0

a 0 0 : N
b 5 0 : E
c 0 3 : FW
d 2 3 : S
p1 0 0
p2 9 9
