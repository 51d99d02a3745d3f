Helper = {}
function Helper.Twice(x) return 2 * x end
