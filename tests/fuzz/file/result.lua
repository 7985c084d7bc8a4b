return 'hello', 6 * 7
