// run by the sq interpreter test: an uncaught error ends the program with a failure status
print("before\n")
throw "uncaught"
